#pragma once

#include <QTranslator>

namespace nuvora {

// The Edit commands of every text field's context menu in the application's own
// words: "撤销", "剪切", "拷贝", "粘贴", "全选". Qt's Chinese catalogue says "撤消" and
// "复制" for two of them; installed after it, this answers first for those commands
// and leaves every other text, and the menu's mnemonics, to Qt.
class EditCommandTranslator final : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace nuvora
