// Writes the application's hicolor icons from the logo geometry at build time, so the
// icons the desktop shows can never drift from the mark the application paints, into
// a folder of icon themes laid out as the installed share/icons:
//   hicolor/scalable/apps/<id>.svg           the logo tile in its colours with the
//                                            white signal line
//   hicolor/symbolic/apps/<id>-symbolic.svg  the tray mark in one colour, its signal
//                                            line cut out, for hosts that recolour
//                                            symbolic icons to suit their panel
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

// The tray mark as one shape: the 18-unit tile inset by half a unit with the signal
// line, 1.35 units wide with round ends and joins, taken out of it. Worked out at a
// hundred times the size, since the shape operations flatten curves.
QByteArray symbolicIcon()
{
    constexpr double scale = 100;
    const QRectF tile = QRectF(0, 0, 18 * scale, 18 * scale).adjusted(0.5 * scale, 0.5 * scale, -0.5 * scale,
                                                                      -0.5 * scale);
    const double width = tile.width();
    QPainterPath square;
    square.addRoundedRect(tile, NuvoraBrand::cornerRatio * width, NuvoraBrand::cornerRatio * width);

    const auto signal = NuvoraBrand::signal(tile);
    QPainterPath line(signal.front());
    for (size_t i = 1; i < signal.size(); ++i)
        line.lineTo(signal[i]);
    QPainterPathStroker stroker;
    stroker.setWidth(std::max(NuvoraBrand::strokeRatio * width, 1.35 * scale));
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath mark = square.subtracted(stroker.createStroke(line));

    return (uR"svg(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 18 18">
  <style id="current-color-scheme" type="text/css">.ColorScheme-Text { color:#2e3436; }</style>
  <path class="ColorScheme-Text" fill="currentColor" fill-rule="%1" d="%2"/>
</svg>
)svg"_s)
        .arg(mark.fillRule() == Qt::WindingFill ? u"nonzero"_s : u"evenodd"_s, pathData(mark, scale))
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
