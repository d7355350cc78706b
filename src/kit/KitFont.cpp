/*
 * Derives a font from the application's, adding the Chinese family at the end of the list so that
 * the application's own families are tried first.
 */
#include "kit/KitFont.h"

#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace nuvora::KitFont {

using namespace Qt::StringLiterals;

QFont font(qreal pixelSize, int weight)
{
    QFont result = QGuiApplication::font();
    QStringList families = result.families();
    if (families.isEmpty())
        families.append(result.family());
    // Simplified Chinese forms for the interface's texts, whatever the locale says.
    if (!families.contains(u"Noto Sans CJK SC"_s))
        families.append(u"Noto Sans CJK SC"_s);
    result.setFamilies(families);
    result.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    // Out-of-range weights are clamped: 0 becomes 1 and 1200 becomes 1000.
    result.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    return result;
}

} // namespace nuvora::KitFont
