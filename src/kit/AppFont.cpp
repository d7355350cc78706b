#include "kit/AppFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace nuvora::AppFont {

using namespace Qt::StringLiterals;

QFont font(qreal pixelSize, int weight)
{
    QFont result = QGuiApplication::font();
    // The application font is often a generic alias ("Sans Serif") that only
    // fontconfig resolves; in a family list Qt skips a name it cannot find and would
    // draw Latin text and punctuation in the CJK fallback, whose "·" and "•" are full
    // width. So the list starts with the family the application font really uses.
    QStringList families{QFontInfo(result).family()};
    // Simplified Chinese forms for the interface's texts, whatever the locale says.
    if (!families.contains(u"Noto Sans CJK SC"_s))
        families.append(u"Noto Sans CJK SC"_s);
    result.setFamilies(families);
    result.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    result.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    return result;
}

void loadFontList()
{
    QFontDatabase::families();
}

void loadFaces(int weight)
{
    // Measuring a line of both scripts matches and opens each face it falls back to.
    QFontMetricsF(font(13, weight)).horizontalAdvance(u"Nuvora 用量"_s);
}

} // namespace nuvora::AppFont
