#pragma once

#include <QWidget>

namespace nuvora {

// Fades the top and bottom edges of a scrolling area, so rows scroll out softly
// instead of being cut: over the first `top` and the last `bottom` points the
// content fades linearly into the canvas behind it; the middle shows fully, and a
// resize changes only the middle.
//
// Widgets cannot be alpha-masked, so the fade is an overlay that paints the
// canvas colour (the background of every scrolling area of the application) from
// opaque at the edge to clear. Attach it to the widget whose visible area scrolls
// (a scroll area's viewport); it follows that widget's size, stays above its
// children and takes no clicks.
class NuvoraScrollEdgeFade final : public QWidget {
    Q_OBJECT
public:
    NuvoraScrollEdgeFade(QWidget *target, qreal top, qreal bottom);

    qreal top() const { return m_top; }
    qreal bottom() const { return m_bottom; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    qreal m_top;
    qreal m_bottom;
};

} // namespace nuvora
