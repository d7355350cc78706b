#pragma once

#include <QWidget>

namespace nuvora {

class AnimatedValue;

// The check box at the end of an export row, `side` square, drawn in the enclosing
// control's colours (the palette's ink and onInk outside one): while on, a rounded
// box filled with the ink holding a check in the control's fill; while off, the same
// box faintly filled with a hairline outline. Changes ease out briefly (at once under
// reduce motion). Decorative: the row says whether it is selected.
class TransferSelectionMark final : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 21;

    explicit TransferSelectionMark(bool isOn = false, QWidget *parent = nullptr);

    bool isOn() const { return m_isOn; }
    // Without `animated` the mark shows the new state at once.
    void setOn(bool on, bool animated = true);
    // 0 off .. 1 on, as drawn now.
    qreal progress() const;

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool m_isOn;
    AnimatedValue *m_progress;
};

} // namespace nuvora
