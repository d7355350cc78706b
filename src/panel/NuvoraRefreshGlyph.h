#pragma once

#include <QWidget>

#include <optional>

namespace nuvora {

// The refresh arrow of the refresh buttons, in the colour its button publishes. Each
// time its button becomes busy it turns once through a full circle in 0.75 s,
// clockwise and at an even speed, then rests at 0 degrees; when the button stops
// sooner, it snaps back at once. It does not turn while reduce motion is on, and it
// stops turning (and redrawing) when hidden. Decorative.
class NuvoraRefreshGlyph final : public QWidget {
    Q_OBJECT
public:
    static constexpr double turn = 0.75; // seconds

    NuvoraRefreshGlyph(qreal size, QWidget *parent = nullptr);

    // The angle in degrees at `now` of a turn begun at `start` (seconds on one clock):
    // 0 without a turn and before it, 360 × the elapsed share of the turn, 360 at most.
    static qreal angle(std::optional<double> start, double now);

    qreal glyphSize() const { return m_size; }
    bool active() const { return m_active; }
    void setActive(bool active);
    // The angle drawn now, and whether a turn is under way (frames are drawn).
    qreal angle() const;
    bool isTurning() const { return m_start.has_value(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    static double now();
    void restart();
    void rest();
    void frame();

    qreal m_size;
    bool m_active = false;
    std::optional<double> m_start;
};

} // namespace nuvora
