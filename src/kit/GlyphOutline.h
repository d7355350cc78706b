#pragma once

#include <QPainterPath>

#include <initializer_list>

namespace nuvora {

// Builds a glyph as one filled shape: strokes and fills are united and marks are cut
// out, so the glyph paints in one pass and a translucent colour stays even where its
// parts overlap. Coordinates are grid units; the shape is kept at `precision` times
// that scale because Qt flattens curves to half a unit in path arithmetic.
class GlyphOutline {
public:
    static constexpr qreal precision = 64;

    // `stroke`: the default stroke width in grid units.
    explicit GlyphOutline(qreal stroke) : m_stroke(stroke) {}

    qreal strokeWidth() const { return m_stroke; }

    // Adds `path` stroked with round caps and joins, `width` units wide (default stroke
    // when 0).
    void stroke(const QPainterPath &path, qreal width = 0);
    void line(std::initializer_list<QPointF> points, qreal width = 0);
    void fill(const QPainterPath &path);

    // Removes the area of `path`, or of `path` stroked `width` units wide.
    void cut(const QPainterPath &path);
    void cutStroke(const QPainterPath &path, qreal width);

    // The shape at `precision` scale; paint it with the painter scaled by 1 / precision.
    const QPainterPath &shape() const { return m_shape; }

private:
    QPainterPath strokeOutline(const QPainterPath &path, qreal width) const;

    qreal m_stroke;
    QPainterPath m_shape;
};

} // namespace nuvora
