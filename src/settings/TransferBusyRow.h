#pragma once

#include <QWidget>

namespace nuvora {

class ActivityIndicator;
class TextLabel;

// The row the transfer sheet shows while it works: a small spinning indicator beside
// "正在安全处理，请稍候…" in the caption size, secondary. The indicator turns only while
// the row is shown.
class TransferBusyRow final : public QWidget {
    Q_OBJECT
public:
    explicit TransferBusyRow(QWidget *parent = nullptr);

    TextLabel *label() const { return m_label; }
    // Whether the indicator is turning now.
    bool isSpinning() const;

private:
    ActivityIndicator *m_spinner;
    TextLabel *m_label;
};

} // namespace nuvora
