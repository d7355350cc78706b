#include "kit/KitFont.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace nuvora::KitFont {

using namespace Qt::StringLiterals;

QFont font(qreal pixelSize, int weight)
{
    QFont result = QApplication::font();
    QStringList families = result.families();
    if (families.isEmpty())
        families.append(result.family());
    // Simplified Chinese forms for the interface's texts, whatever the locale says.
    if (!families.contains(u"Noto Sans CJK SC"_s))
        families.append(u"Noto Sans CJK SC"_s);
    result.setFamilies(families);
    const qreal size = std::max(pixelSize, 1.0);
    if (size == std::floor(size))
        result.setPixelSize(int(size));
    else
        result.setPointSizeF(size * 72.0 / 96.0);
    result.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    return result;
}

} // namespace nuvora::KitFont
