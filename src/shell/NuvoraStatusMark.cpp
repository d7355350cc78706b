#include "shell/NuvoraStatusMark.h"

#include "core/NuvoraBrand.h"
#include "nuvora/BuildConfig.h"
#include "shell/StatusMarkIconEngine.h"

#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nuvora::NuvoraStatusMark {

QImage image(const QColor &color, qreal devicePixelRatio)
{
    const int pixels = std::max(1, int(std::lround(side * devicePixelRatio)));
    QImage mark(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mark.setDevicePixelRatio(devicePixelRatio);
    mark.fill(Qt::transparent);

    const QRectF tile = QRectF(0, 0, side, side).adjusted(0.5, 0.5, -0.5, -0.5);
    const double width = tile.width();

    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(tile, NuvoraBrand::cornerRatio * width, NuvoraBrand::cornerRatio * width);

    // Clearing, not painting over: whatever lies under the line, round ends included,
    // ends up fully transparent, so the panel shows through and never the tile colour.
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    QPen line(Qt::black, std::max(NuvoraBrand::strokeRatio * width, minimumLineWidth));
    line.setCapStyle(Qt::RoundCap);
    line.setJoinStyle(Qt::RoundJoin);
    painter.setPen(line);
    painter.setBrush(Qt::NoBrush);
    const auto points = NuvoraBrand::signal(tile);
    painter.drawPolyline(points.data(), int(points.size()));
    return mark;
}

QString symbolicIconName()
{
    return build::text(build::appId) + u"-symbolic"_s;
}

bool symbolicIconInstalled()
{
    if (QIcon::hasThemeIcon(symbolicIconName()))
        return true;
    // Qt itself may be unable to read SVG icons while the tray host can: the file in
    // the hicolor theme of an XDG data folder is what the host will find.
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                   u"icons/hicolor/symbolic/apps/"_s + symbolicIconName() + u".svg"_s)
                .isEmpty();
}

QIcon trayIcon(const QColor &color)
{
    return QIcon(new StatusMarkIconEngine(color, symbolicIconInstalled() ? symbolicIconName() : QString()));
}

} // namespace nuvora::NuvoraStatusMark
