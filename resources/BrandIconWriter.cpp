// Writes the application's hicolor icons from the logo geometry at build time, so the
// icons the desktop shows can never drift from the mark the application paints, into
// a folder of icon themes laid out as the installed share/icons:
//   hicolor/scalable/apps/<id>.svg           the logo tile in its colours with the
//                                            white signal line
//   hicolor/symbolic/apps/<id>-symbolic.svg  the tray mark, its signal line cut out:
//                                            in one colour where hosts recolour
//                                            symbolic icons to suit their panel, dark
//                                            with a light edge where they do not
#include "core/NuvoraBrand.h"
#include "nuvora/BuildConfig.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cstdio>

using namespace nuvora;
using namespace Qt::StringLiterals;

namespace {

QString number(double value)
{
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == u"-0"_s ? u"0"_s : text;
}

QString points(const std::array<QPointF, 7> &signal)
{
    QStringList pairs;
    for (const QPointF &point : signal)
        pairs.append(number(point.x()) + u',' + number(point.y()));
    return pairs.join(u' ');
}

// The logo at rest: the tile's diagonal blue, violet and rose field under the white
// signal line, on a 128 canvas with the usual margin of application icons.
QByteArray applicationIcon()
{
    const QRectF tile(8, 8, 112, 112);
    const double radius = NuvoraBrand::cornerRatio * tile.width();
    const QString blue = QColor::fromRgbF(0.18f, 0.34f, 0.98f).name();
    const QString violet = QColor::fromRgbF(0.48f, 0.23f, 0.94f).name();
    const QString rose = QColor::fromRgbF(0.92f, 0.23f, 0.43f).name();
    return (uR"svg(<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">
  <defs>
    <linearGradient id="field" gradientUnits="userSpaceOnUse" x1="%1" y1="%2" x2="%3" y2="%4">
      <stop offset="0" stop-color="%5"/>
      <stop offset="0.5" stop-color="%6"/>
      <stop offset="1" stop-color="%7"/>
    </linearGradient>
  </defs>
  <rect x="%1" y="%2" width="%8" height="%9" rx="%10" ry="%10" fill="url(#field)"/>
  <polyline points="%11" fill="none" stroke="#ffffff" stroke-width="%12" stroke-linecap="round" stroke-linejoin="round" stroke-miterlimit="10"/>
</svg>
)svg"_s)
        .arg(number(tile.left()), number(tile.top()), number(tile.right()), number(tile.bottom()), blue, violet,
             rose, number(tile.width()), number(tile.height()))
        .arg(number(radius), points(NuvoraBrand::signal(tile)), number(NuvoraBrand::strokeRatio * tile.width()))
        .toUtf8();
}

// SVG path data of `path`, every coordinate divided by `scale`.
QString pathData(const QPainterPath &path, double scale)
{
    QStringList parts;
    const auto at = [&](int i) {
        const QPainterPath::Element e = path.elementAt(i);
        return number(e.x / scale) + u' ' + number(e.y / scale);
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        switch (path.elementAt(i).type) {
        case QPainterPath::MoveToElement:
            if (i > 0)
                parts.append(u"Z"_s);
            parts.append(u"M"_s + at(i));
            break;
        case QPainterPath::LineToElement:
            parts.append(u"L"_s + at(i));
            break;
        case QPainterPath::CurveToElement:
            parts.append(u"C"_s + at(i) + u' ' + at(i + 1) + u' ' + at(i + 2));
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (!parts.isEmpty())
        parts.append(u"Z"_s);
    return parts.join(u' ');
}

// The tray mark's shapes are worked out at a hundred times the size, since the shape
// operations flatten curves.
constexpr double markScale = 100;

// The tray mark: the 18-unit tile inset by half a unit, with the signal line, 1.35
// units wide with round ends and joins, taken out of it. `inset` takes that many units
// more off the tile's border, `widening` as many off each side of the line's cut.
QPainterPath markShape(double inset, double widening)
{
    const auto units = [](double value) { return value * markScale; };
    const QRectF tile = QRectF(0, 0, units(18), units(18)).adjusted(units(0.5), units(0.5), -units(0.5), -units(0.5));
    const double radius = NuvoraBrand::cornerRatio * tile.width();
    QPainterPath square;
    square.addRoundedRect(tile.adjusted(units(inset), units(inset), -units(inset), -units(inset)),
                          radius - units(inset), radius - units(inset));

    // The line keeps its place in the whole tile whatever the inset.
    const auto signal = NuvoraBrand::signal(tile);
    QPainterPath line(signal.front());
    for (size_t i = 1; i < signal.size(); ++i)
        line.lineTo(signal[i]);
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(NuvoraBrand::strokeRatio * tile.width(), units(1.35)) + 2 * units(widening));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return square.subtracted(stroker.createStroke(line));
}

QString svgPath(const QPainterPath &shape, const QString &attributes)
{
    return u"<path "_s + attributes + u" fill-rule=\""_s
        + (shape.fillRule() == Qt::WindingFill ? u"nonzero"_s : u"evenodd"_s) + u"\" d=\""_s
        + pathData(shape, markScale) + u"\"/>"_s;
}

// The tray mark in two plain filled paths: the whole mark in white, and over it the
// mark's body in the text colour, a unit in from the tile's border and 0.8 units back
// from the line's cut (less, so that the line stays slim where the panel seen through
// it is light). Hosts that draw the icon as it is show a dark mark with a white edge,
// which reads on black, grey and white panels. Hosts that recolour symbolic icons force
// their one colour onto the fill of every path, so the two fold into the one mark they
// always drew. Only the white path reaches the mark's own borders: where two smoothed
// borders lay on one another the smoothing would thicken and the line slim down, while
// the body's borders lie about a pixel inside, over pixels the white path covers. The
// edge carries no class and no stroke: a class whose rule outranked the host's, or a
// stroke, would keep its own colour through the recolouring.
QByteArray symbolicIcon()
{
    constexpr double tileEdge = 1;
    constexpr double lineEdge = 0.8;
    return (uR"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 18 18">
  <style id="current-color-scheme" type="text/css">.ColorScheme-Text { color:#2e3436; }</style>
  %1
  %2
</svg>
)svg"_s)
        .arg(svgPath(markShape(0, 0), u"fill=\"#ffffff\""_s),
             svgPath(markShape(tileEdge, lineEdge), u"class=\"ColorScheme-Text\" fill=\"currentColor\""_s))
        .toUtf8();
}

bool write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: nuvora_brand_icons <icon theme folder>\n", stderr);
        return 2;
    }
    const QDir folder(QFile::decodeName(argv[1]));
    const QString id = build::text(build::appId);
    const QString scalable = folder.filePath(u"hicolor/scalable/apps"_s);
    const QString symbolic = folder.filePath(u"hicolor/symbolic/apps"_s);
    if (!QDir().mkpath(scalable) || !QDir().mkpath(symbolic)
        || !write(QDir(scalable).filePath(id + u".svg"_s), applicationIcon())
        || !write(QDir(symbolic).filePath(id + u"-symbolic.svg"_s), symbolicIcon())) {
        std::fputs("nuvora_brand_icons: cannot write the icons\n", stderr);
        return 1;
    }
    return 0;
}
