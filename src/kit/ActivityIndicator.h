#pragma once

#include "kit/ForegroundStyle.h"

#include <QWidget>

namespace nuvora {

// The small indeterminate progress indicator: short spokes around a centre in a level
// of the ambient foreground, the brightest one stepping clockwise and the ones behind
// it fading to a quarter. By default eight spokes, one turn every 0.8 s, drawn in
// proportion to its side. It moves on the kit's animation clock and only while it is
// shown, redrawing only when the bright spoke moves on. Decorative: the text beside it
// says what is going on.
class ActivityIndicator final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spokes = 8;
    static constexpr int turnMs = 800;

    // How the spokes are drawn; lengths are in points from the centre.
    struct Look {
        int spokes = ActivityIndicator::spokes;
        int turnMs = ActivityIndicator::turnMs;
        qreal inner = 0;
        qreal outer = 0;
        qreal width = 0;
        ForegroundStyle style = ForegroundStyle::primary;
    };
    // The default look at `side`.
    static Look standard(qreal side);

    explicit ActivityIndicator(qreal side = 16, QWidget *parent = nullptr);
    ActivityIndicator(qreal side, const Look &look, QWidget *parent = nullptr);

    // The spoke drawn brightest `elapsedMs` after the indicator started.
    static int leadingSpoke(qint64 elapsedMs, int count = spokes, int periodMs = turnMs);
    int leadingSpoke() const { return m_leading; }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void frame();

    Look m_look;
    qint64 m_started = 0;
    int m_leading = 0;
};

} // namespace nuvora
