#pragma once

#include "kit/ColorScheme.h"
#include "kit/NuvoraControlTone.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace nuvora {

// What the ink gives a control at one moment.
struct NuvoraInk {
    qreal level = 1; // grey level of the fill, 0 black .. 1 white
    QColor fill; // opaque grey of `level`; published as `nuvoraControlBackground`
    QColor foreground; // label colour; published as `nuvoraControlForeground`
    QColor border; // hairline colour: the foreground with its alpha times the border opacity
    qreal sheenOpacity = 0; // of the sweeping sheen band
    ColorScheme labelScheme = ColorScheme::light; // the scheme the label resolves against
    bool active = false; // `nuvoraControlActive`: enabled and progress above 0.02

    bool operator==(const NuvoraInk &other) const = default;
};

// The control ink at one hover progress: a pure function of progress, tone, enabled
// state and colour scheme, and the painter of the fill, sheen and border in a
// continuous rounded rectangle of `radius`.
struct NuvoraInkPhase {
    qreal progress = 0; // 0 at rest, 1 fully hovered (0.55 hovered and pressed, 0.35 pressed)
    NuvoraControlTone tone = NuvoraControlTone::surface;
    bool enabled = true;
    qreal radius = 11;
    ColorScheme scheme = ColorScheme::light; // the scheme where the control sits

    // Width of the border stroke, inside the edge.
    static constexpr qreal borderWidth = 0.65;

    NuvoraInk ink() const;
    // The sheen band for a control of `bounds`: 0.55 of its width, full height,
    // sweeping from fully left of the control at progress 0 to fully right at 1.
    QRectF sheenBand(const QRectF &bounds) const;
    // The control's shape: clip, hit area and border outline.
    QPainterPath shape(const QRectF &bounds) const;

    // Fill, then the sheen over it, clipped to `clip` (the shape of `bounds` when
    // empty). Painted behind the label.
    void paintBackground(QPainter &painter, const QRectF &bounds, const QPainterPath &clip = {}) const;
    // The hairline border inside the edge, clipped like the background. Painted over
    // the label.
    void paintBorder(QPainter &painter, const QRectF &bounds, const QPainterPath &clip = {}) const;
};

} // namespace nuvora
