#pragma once

#include <QWidget>

#include <optional>

namespace nuvora {

// The animated logo: a square tile with continuous corners showing the flowing colour
// field under the white signal line. At rest the field stands still; while the
// pointer is over the tile the flow speeds up to full speed over `ramp` seconds, and
// after it leaves it slows down over `ramp` seconds and stops 0.41 s after leaving,
// keeping the picture where it stopped. At full speed one loop takes `cycle`
// seconds. With reduce motion the tile never moves. Decorative: its button names it.
//
// Motion model: the phase (seconds of full-speed flow) is the exact integral of a
// velocity that ramps linearly from `fromVelocity` to `toVelocity` over `ramp`
// seconds after `segmentStarted`, so phase and velocity stay continuous across every
// change and each frame computes the phase in closed form. Times are seconds on the
// animation clock (FrameTicker), which tests step by hand.
class NuvoraMark final : public QWidget {
    Q_OBJECT
public:
    NuvoraMark(qreal size, double cycle = 14, double ramp = 0.4, QWidget *parent = nullptr);

    // Now on the animation clock, in seconds.
    static double now();

    qreal markSize() const { return m_size; }
    double cycle() const { return m_cycle; }
    double ramp() const { return m_ramp; }

    double velocity(double at) const;
    double currentPhase(double at) const;
    // The position in the loop at `at`, 0 <= n < 1.
    double normalizedPhase(double at) const;

    // Ramps from the present velocity to `target`; a target of 0 stops the flow 0.41 s
    // later. Reduce motion freezes instead.
    void transition(double target);
    // Stops at once, keeping the picture.
    void freeze();

    bool hovered() const { return m_hovered; }
    // The flow moves (or slows down) and the tile redraws every frame.
    bool ticking() const { return m_ticking; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void setHovered(bool hovered);
    void frame();
    double wrap(double phase) const;

    qreal m_size;
    double m_cycle;
    double m_ramp;
    bool m_hovered = false;
    bool m_ticking = false;
    bool m_reduceMotion = false;
    double m_phaseOffset = 0;
    double m_segmentStarted;
    double m_fromVelocity = 0;
    double m_toVelocity = 0;
    std::optional<qint64> m_stopAt; // the pending stop after the pointer left, in clock milliseconds
};

} // namespace nuvora
