#pragma once

#include "kit/AnimatedValue.h"

#include <QObject>
#include <QPointF>

class QWidget;

namespace nuvora {

// The hover and press state of one control, turned into the single progress number
// the ink draws from, and animated:
//
//   enabled  hovered  pressed   progress
//   no       any      any       0
//   yes      yes      no        1
//   yes      yes      yes       0.55
//   yes      no       yes       0.35
//   yes      no       no        0
//
// Hover changes move along the kit's hover curve in 0.32 s (entering) or 0.26 s
// (leaving); press changes ease out in 0.1 s; enabling or disabling jumps. Reduce
// motion makes every change jump.
//
// The control is hovered while it is enabled and the pointer is inside its rounded
// shape (or where it sits has the hover-all switch on, see ControlContext::hoverAll, which
// also makes it start hovered). The interaction watches the control's hover and enabled events itself;
// the owner reports presses.
class NuvoraInteraction final : public QObject {
    Q_OBJECT
public:
    // Watches `control` and is owned by it; `radius` shapes the hover area.
    explicit NuvoraInteraction(QWidget *control, qreal radius = 11);

    static qreal progressFor(bool enabled, bool hovered, bool pressed);

    void setRadius(qreal radius) { m_radius = radius; }
    qreal radius() const { return m_radius; }

    bool hovered() const { return m_hovered; }
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);

    // The progress shown now, and where it is heading.
    qreal progress() const { return m_progress->value(); }
    qreal targetProgress() const;
    const AnimatedValue &animation() const { return *m_progress; }

Q_SIGNALS:
    void progressChanged(qreal progress);
    void hoveredChanged(bool hovered);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void setHovered(bool hovered);
    bool inside(const QPointF &position) const;

    QWidget *m_control;
    qreal m_radius;
    bool m_started = false;
    bool m_hovered = false;
    bool m_pressed = false;
    AnimatedValue *m_progress;
};

} // namespace nuvora
