#include "shell/NuvoraStatusMark.h"

#include "core/NuvoraBrand.h"
#include "nuvora/BuildConfig.h"
#include "shell/StatusMarkIconEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nuvora::NuvoraStatusMark {

namespace {

QString symbolicIconFile()
{
    return u"hicolor/symbolic/apps/"_s + symbolicIconName() + u".svg"_s;
}

} // namespace

QImage image(const QColor &color, qreal devicePixelRatio, const std::optional<QColor> &edge)
{
    const int pixels = std::max(1, int(std::lround(side * devicePixelRatio)));
    QImage mark(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    mark.setDevicePixelRatio(devicePixelRatio);
    mark.fill(Qt::transparent);

    const QRectF tile = QRectF(0, 0, side, side).adjusted(0.5, 0.5, -0.5, -0.5);
    const double width = tile.width();
    const double radius = NuvoraBrand::cornerRatio * width;

    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (edge) {
        // The edge colour under the whole tile, the mark's colour inside its edge.
        painter.setBrush(*edge);
        painter.drawRoundedRect(tile, radius, radius);
        const QRectF inner = tile.adjusted(edgeWidth, edgeWidth, -edgeWidth, -edgeWidth);
        painter.setBrush(color);
        painter.drawRoundedRect(inner, radius - edgeWidth, radius - edgeWidth);
    } else {
        painter.setBrush(color);
        painter.drawRoundedRect(tile, radius, radius);
        // Clearing, not painting over: whatever lies under the line, round ends
        // included, ends up fully transparent, so the panel shows through and never
        // the tile colour.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
    }
    QPen line(edge.value_or(Qt::black), std::max(NuvoraBrand::strokeRatio * width, minimumLineWidth));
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

QString iconThemeFolder()
{
    const QString file = symbolicIconFile();
    const QDir beside(QCoreApplication::applicationDirPath());
    for (const QString &folder : {beside.filePath(QStringLiteral(NUVORA_ICON_THEME_INSTALL_DIR)),
                                  QStringLiteral(NUVORA_ICON_THEME_BUILD_DIR)}) {
        if (QFileInfo::exists(QDir(folder).filePath(file)))
            return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    }
    return {};
}

bool symbolicIconInstalled()
{
    // Hosts find the icon in the hicolor theme of an XDG data folder, where the
    // installation puts it. A look at those files is enough, and keeps the start from
    // loading the desktop's whole icon theme only to answer this.
    return !QStandardPaths::locate(QStandardPaths::GenericDataLocation, u"icons/"_s + symbolicIconFile()).isEmpty();
}

QIcon icon(const QColor &color, const std::optional<QColor> &edge)
{
    return QIcon(new StatusMarkIconEngine(color, edge));
}

} // namespace nuvora::NuvoraStatusMark
