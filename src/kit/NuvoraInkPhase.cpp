/*
 * Turns one hover progress into colours and paints them. The tone and scheme pick a pair of grey
 * levels, progress blends between them, and the resulting level decides whether the foreground is
 * white or black. Both painting methods work out the ink afresh from the same fields, so nothing
 * is cached and background and border agree as long as the fields stay the same between the two
 * calls.
 */
#include "kit/NuvoraInkPhase.h"

#include "kit/AdaptiveColor.h"
#include "kit/Squircle.h"

#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace nuvora {

namespace {

struct Ramp {
    qreal rest;
    qreal hover;
};

// Picks the fill's grey levels at rest and under full hover. Surface and footer share the pair
// after the switch. Each pair stays on one side of the 0.46 threshold in ink(), so hovering alone
// never flips the foreground between black and white.
Ramp ramp(NuvoraControlTone tone, ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::dark;
    switch (tone) {
    case NuvoraControlTone::inset:
        return dark ? Ramp{0.19, 0.30} : Ramp{0.97, 0.88};
    case NuvoraControlTone::primary:
        return dark ? Ramp{0.94, 0.84} : Ramp{0.07, 0.16};
    case NuvoraControlTone::surface:
    case NuvoraControlTone::footer:
        break;
    }
    return dark ? Ramp{0.135, 0.26} : Ramp{1.00, 0.90};
}

} // namespace

NuvoraInk NuvoraInkPhase::ink() const
{
    NuvoraInk result;
    const bool dark = scheme == ColorScheme::dark;
    if (enabled) {
        const Ramp r = ramp(tone, scheme);
        // Linear blend: light inset at progress 0.55 gives 0.97 + (0.88 - 0.97) * 0.55 = 0.9205.
        result.level = r.rest + (r.hover - r.rest) * progress;
    } else {
        // Disabled controls ignore tone and progress, so a disabled primary button in the light
        // scheme turns from near black to 0.95 and its foreground from white to black.
        result.level = dark ? 0.18 : 0.95;
    }
    result.fill = grey(result.level);
    const bool white = result.level < 0.46;
    const qreal foregroundOpacity = !enabled ? 0.35 : white ? 0.96 : 0.94;
    result.foreground = white ? QColor::fromRgbF(1, 1, 1, float(foregroundOpacity))
                              : QColor::fromRgbF(0, 0, 0, float(foregroundOpacity));
    result.labelScheme = white ? ColorScheme::dark : ColorScheme::light;
    // An enabled inset control keeps a faint border at rest, 0.035, rising to 0.105 at full hover;
    // the other tones start at 0.
    const qreal borderOpacity =
        enabled ? 0.07 * progress + (tone == NuvoraControlTone::inset ? 0.035 : 0.0) : 0.025;
    result.border = withOpacity(result.foreground, borderOpacity);
    // Half a sine wave: zero at both ends and strongest at 0.5, so the sheen shows only on the way
    // and has faded out once the control is fully hovered.
    result.sheenOpacity = enabled ? std::sin(std::numbers::pi * progress) : 0.0;
    result.active = enabled && progress > 0.02;
    return result;
}

QRectF NuvoraInkPhase::sheenBand(const QRectF &bounds) const
{
    const qreal width = bounds.width();
    // For a width of 100 the band spans -55 to 0 at progress 0 and 155 to 210 at 1, measured from
    // the left edge.
    return {bounds.left() + progress * 2.1 * width - 0.55 * width, bounds.top(), 0.55 * width, bounds.height()};
}

QPainterPath NuvoraInkPhase::shape(const QRectF &bounds) const { return Squircle::path(bounds, radius); }

void NuvoraInkPhase::paintBackground(QPainter &painter, const QRectF &bounds, const QPainterPath &clip) const
{
    const NuvoraInk look = ink();
    const QPainterPath outline = clip.isEmpty() ? shape(bounds) : clip;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawPath(outline);
    if (look.sheenOpacity > 0.001) {
        const QRectF band = sheenBand(bounds);
        // Corner to corner of the band itself: the middle stop runs along the band's
        // other diagonal, whatever its proportions.
        QLinearGradient gradient(0, 0, 1, 1);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        const QColor clear = withOpacity(look.foreground, 0);
        gradient.setColorAt(0, clear);
        gradient.setColorAt(0.5, withOpacity(look.foreground, 0.055));
        gradient.setColorAt(1, clear);
        painter.setClipPath(outline, Qt::IntersectClip);
        // Multiplying keeps an opacity the caller has already set on the painter.
        painter.setOpacity(painter.opacity() * look.sheenOpacity);
        painter.fillRect(band, gradient);
    }
    painter.restore();
}

void NuvoraInkPhase::paintBorder(QPainter &painter, const QRectF &bounds, const QPainterPath &clip) const
{
    const NuvoraInk look = ink();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!clip.isEmpty())
        painter.setClipPath(clip, Qt::IntersectClip);
    QPen pen(look.border, borderWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The outline follows `radius` whatever `clip` is; a clip with other corners only cuts the
    // stroke.
    painter.drawPath(shape(Squircle::strokeInside(bounds, borderWidth)));
    painter.restore();
}

} // namespace nuvora
