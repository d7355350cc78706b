#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;

namespace nuvora {

// One animated number of a view (a hover progress, an opacity, an offset), moved
// along one of the kit's curves on the process's animation clock (FrameTicker).
//
// - A new target starts from the value shown at that moment, so a change in the
//   middle of a motion turns it around without a jump.
// - While reduce motion is on for the owner (ControlContext), every change jumps to
//   its end at once, also one already under way at its next frame.
// - Nothing runs between motions.
//
//     m_lift.animateTo(hovered ? 1 : 0, 0.22, Easing::cubic(0.22, 0.8, 0.25, 1.0));
//     connect(&m_lift, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
class AnimatedValue final : public QObject {
    Q_OBJECT
public:
    // `owner` is where reduce motion is looked up; it also owns the animation.
    explicit AnimatedValue(QWidget *owner, qreal value = 0);

    qreal value() const { return m_value; }
    // Where the value is heading (the value itself at rest).
    qreal target() const { return m_to; }
    bool isRunning() const;

    // Moves to `target` over `seconds` along `curve`, starting after `delay` seconds
    // (the value holds still meanwhile). Asking for the target already being reached
    // changes nothing. Zero seconds and no delay, or reduce motion, jump.
    void animateTo(qreal target, double seconds, const QEasingCurve &curve, double delay = 0);
    // Sets the value at once, ending any motion.
    void jumpTo(qreal value);
    // Puts a running motion at `seconds` after its start (delay included), as a
    // frame at that moment would: for still pictures of a motion and for tests.
    void seek(double seconds);

Q_SIGNALS:
    void valueChanged(qreal value);
    // A motion reached its target (not emitted by jumpTo).
    void finished();

private:
    void frame();
    void setValue(qreal value);

    QPointer<QWidget> m_owner;
    QVariantAnimation *m_clock;
    QEasingCurve m_curve;
    qreal m_value;
    qreal m_from;
    qreal m_to;
    int m_delayMs = 0;
    int m_durationMs = 0;
};

} // namespace nuvora
