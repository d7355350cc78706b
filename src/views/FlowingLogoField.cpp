/*
 * Paints one still frame of a looping colour field. An opaque diagonal gradient covers the
 * rectangle first, then four radial glows are laid over it in a fixed order, each through glow().
 * The phase is the only thing that moves them, and nothing is remembered between calls, so equal
 * inputs give equal pictures.
 */
#include "views/FlowingLogoField.h"

#include "kit/AdaptiveColor.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nuvora {

namespace {

// A soft round glow: `color` at `strength` in the middle, fading out by `radius`.
void glow(QPainter &painter, const QRectF &rect, const QPointF &centre, qreal radius, const QColor &color,
          qreal strength)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, withOpacity(color, strength));
    gradient.setColorAt(0.38, withOpacity(color, 0.6 * strength));
    gradient.setColorAt(1, withOpacity(color, 0));
    // Beyond the radius the gradient keeps its last, fully transparent stop, so filling the whole
    // rectangle leaves no visible edge.
    painter.fillRect(rect, gradient);
}

} // namespace

void FlowingLogoField::paint(QPainter &painter, const QRectF &rect) const
{
    const qreal w = rect.width();
    const qreal h = rect.height();
    const qreal m = std::max(w, h);
    // Every sine and cosine below takes theta or twice theta. A fractional factor such as 1.5
    // would make the picture jump where the loop restarts.
    const qreal theta = 2 * std::numbers::pi * phase;
    const auto at = [&](qreal x, qreal y) { return QPointF(rect.left() + x * w, rect.top() + y * h); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient base(rect.topLeft(), rect.bottomRight());
    base.setColorAt(0, blue);
    base.setColorAt(0.5, violet);
    base.setColorAt(1, rose);
    painter.fillRect(rect, base);

    glow(painter, rect, at(0.2 + 0.17 * std::sin(theta), 0.18 + 0.13 * std::cos(2 * theta + 0.3)),
         (0.9 + 0.05 * std::sin(2 * theta)) * m, blue, 0.86);
    glow(painter, rect, at(0.74 + 0.15 * std::cos(theta + 1.1), 0.36 + 0.18 * std::sin(2 * theta + 0.6)),
         (0.8 + 0.06 * std::cos(theta + 0.8)) * m, violet, 0.78);
    glow(painter, rect, at(0.46 + 0.22 * std::sin(2 * theta + 0.8), 0.88 + 0.13 * std::sin(theta + 0.7)),
         (0.84 + 0.06 * std::sin(2 * theta + 0.4)) * m, rose, 0.8);

    // The sine plus one runs from 0 to 2, so the strength swings between 0.08 and 0.115.
    const qreal highlight = (std::sin(theta + 0.8) + 1) * 0.035 * 0.5 + 0.08;
    glow(painter, rect, at(0.37 + 0.19 * std::sin(theta + 0.3), 0.28 + 0.18 * std::sin(2 * theta + 0.8)), 0.65 * m,
         QColor::fromRgbF(0.64f, 0.72f, 1.0f), highlight);
    painter.restore();
}

} // namespace nuvora
