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
    // Hosts find the icon in the hicolor theme of an XDG data folder, where the
    // installation puts it. A look at those files is enough, and keeps the start from
    // loading the desktop's whole icon theme only to answer this (Qt may not even read
    // SVG icons while the host can).
    const QString file = u"/apps/"_s + symbolicIconName() + u".svg"_s;
    for (const QString &size : {u"symbolic"_s, u"scalable"_s}) {
        if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"icons/hicolor/"_s + size + file).isEmpty())
            return true;
    }
    return false;
}

QIcon trayIcon(const QColor &color)
{
    return QIcon(new StatusMarkIconEngine(color, symbolicIconInstalled() ? symbolicIconName() : QString()));
}

} // namespace nuvora::NuvoraStatusMark
