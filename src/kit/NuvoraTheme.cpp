/*
 * Keeps the palette as one static object per role, each pairing a light value with a dark one, and
 * hands out references to them. The header's overloads call such an object with a scheme and an
 * opacity to get a plain colour.
 */
#include "kit/NuvoraTheme.h"

namespace nuvora::NuvoraTheme {

namespace {

// Channels run from 0 to 1, and alpha is fixed at full.
QColor rgb(float red, float green, float blue) { return QColor::fromRgbF(red, green, blue, 1.0f); }

} // namespace

// Function-local statics: made on first use, once, also when first used from two
// places at the same time.
const AdaptiveColor &accent()
{
    static const AdaptiveColor color("NuvoraAccent", rgb(0.13f, 0.51f, 0.43f), rgb(0.40f, 0.80f, 0.69f));
    return color;
}

const AdaptiveColor &claude()
{
    static const AdaptiveColor color("NuvoraClaude", rgb(0.70f, 0.39f, 0.25f), rgb(0.94f, 0.67f, 0.47f));
    return color;
}

const AdaptiveColor &canvas()
{
    static const AdaptiveColor color = adaptive("NuvoraCanvas", grey(0.95), grey(0.085));
    return color;
}

const AdaptiveColor &surface()
{
    static const AdaptiveColor color = adaptive("NuvoraSurface", QColor(Qt::white), grey(0.135));
    return color;
}

const AdaptiveColor &inset()
{
    static const AdaptiveColor color = adaptive("NuvoraInset", grey(0.97), grey(0.19));
    return color;
}

const AdaptiveColor &ink()
{
    static const AdaptiveColor color = adaptive("NuvoraInk", grey(0.07), grey(0.94));
    return color;
}

const AdaptiveColor &onInk()
{
    static const AdaptiveColor color = adaptive("NuvoraOnInk", QColor(Qt::white), grey(0.08));
    return color;
}

// Returns a new object at each call and keeps none, so the caller stores it, as the roles above do
// in their statics.
AdaptiveColor adaptive(const char *name, const QColor &light, const QColor &dark)
{
    return AdaptiveColor(name, light, dark);
}

} // namespace nuvora::NuvoraTheme
