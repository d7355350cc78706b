#pragma once

#include <QWidget>

namespace nuvora {

// The small indeterminate progress indicator: eight short spokes around a centre in
// the ambient foreground, the brightest one stepping clockwise, one turn every 0.8 s.
// It moves on the kit's animation clock and only while it is shown, redrawing only
// when the bright spoke moves on. Decorative: the text beside it says what is going on.
class ActivityIndicator final : public QWidget {
    Q_OBJECT
public:
    static constexpr int spokes = 8;
    static constexpr int turnMs = 800;

    explicit ActivityIndicator(qreal side = 16, QWidget *parent = nullptr);

    // The spoke drawn brightest `elapsedMs` after the indicator started.
    static int leadingSpoke(qint64 elapsedMs);
    int leadingSpoke() const { return m_leading; }
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool event(QEvent *event) override;

private:
    void frame();

    qreal m_side;
    qint64 m_started = 0;
    int m_leading = 0;
};

} // namespace nuvora
