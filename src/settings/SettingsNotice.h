#pragma once

#include "kit/SymbolIcon.h"

#include <QWidget>

#include <optional>

namespace nuvora {

class TextLabel;
class SymbolView;

// The notice box of the settings window (the settings screen's `notice`): a symbol
// beside a small secondary text that wraps onto as many lines as it needs, padded
// all round, on a faint accent plate with continuous corners, as wide as it is
// offered. The text is shown as plain text; it often
// comes from outside (the store's message, the account file's error).
class SettingsNotice : public QWidget {
    Q_OBJECT
public:
    // Without a symbol the notice shows the text alone.
    SettingsNotice(const QString &text, std::optional<Symbol> symbol, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    std::optional<Symbol> symbol() const { return m_symbolShown; }
    void setSymbol(std::optional<Symbol> symbol);

    TextLabel *label() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<Symbol> m_symbolShown;
    SymbolView *m_symbol;
    TextLabel *m_text;
};

} // namespace nuvora
