#pragma once

#include "kit/ColorScheme.h"
#include "kit/ShadowStyle.h"

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>

class QPainter;
class QWidget;

namespace nuvora {

// A top-level window drawn as a raised kit surface floating over other windows (an
// open option list, an alert): a plate with continuous corners of `radius` in the
// palette's surface colour.
//
// Where the desktop composites windows (ControlContext::windowsComposited() of the
// window when the surface is made), the window is see-through around the plate,
// which casts a soft shadow into margins kept for it and has a hairline just inside
// its edge. Where it does not, the window is cut to the plate's outline; a window's
// shape has only whole pixels, so a one-point edge follows the outline inside the
// cut and the steps of the cut fall on the edge, not on the plate.
//
// Made for a window before it is first shown. The window lays its content inside
// margins() and starts its paintEvent() with paint().
class FloatingSurface final : public QObject {
    Q_OBJECT
public:
    FloatingSurface(QWidget *window, qreal radius);

    bool isTranslucent() const { return m_translucent; }
    qreal radius() const { return m_radius; }
    // The room around the plate for its shadow; none when the window is cut.
    QMargins margins() const { return m_margins; }
    // The plate in the window's coordinates.
    QRect plate() const;

    void paint(QPainter &painter) const;

    // The shadow of a floating plate, and its edge when see-through or cut.
    static QList<ShadowStyle> shadows(ColorScheme scheme);
    static QColor hairline(ColorScheme scheme);
    static QColor cutEdge(ColorScheme scheme);
    // The width of the edge of a cut window.
    static constexpr qreal cutEdgeWidth = 1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cut();

    QWidget *m_window;
    qreal m_radius;
    bool m_translucent;
    QMargins m_margins;
};

} // namespace nuvora
