#include "kit/ShadowCache.h"

#include "kit/Squircle.h"

#include <QCache>
#include <QHashFunctions>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace nuvora::ShadowCache {

namespace {

struct Key {
    int width; // plate in device pixels
    int height;
    int radius; // in 1/64 device pixels
    int sigma; // in 1/64 device pixels
    int margin; // device pixels of blur room on each side
    QRgb rgb;

    bool operator==(const Key &other) const = default;
};

size_t qHash(const Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.width, key.height, key.radius, key.sigma, key.margin, key.rgb);
}

// A shadow's picture; a sliced one also keeps the straight line across each edge,
// which is tiled along that edge.
struct Picture {
    QImage image;
    QPixmap top, bottom, left, right;
};

QCache<Key, Picture> &cache()
{
    // Cost in bytes; a few dozen corner pictures and small plates fit.
    static QCache<Key, Picture> pictures(8 * 1024 * 1024);
    return pictures;
}

// Box widths whose three passes approximate a Gaussian of `sigma`.
std::array<int, 3> boxes(double sigma)
{
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double split = (12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4.0 * lower - 4);
    const int smaller = int(std::lround(split));
    return {0 < smaller ? lower : upper, 1 < smaller ? lower : upper, 2 < smaller ? lower : upper};
}

// One box pass along rows (`step` 1) or columns (`step` = the line length), with
// the edges treated as transparent.
void boxPass(uchar *data, int lines, int length, qsizetype lineStride, qsizetype step, int radius)
{
    std::vector<int> source(size_t(length) + 1);
    const int width = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        uchar *start = data + line * lineStride;
        // Prefix sums make each output one subtraction.
        source[0] = 0;
        for (int i = 0; i < length; ++i)
            source[size_t(i) + 1] = source[size_t(i)] + start[i * step];
        for (int i = 0; i < length; ++i) {
            const int low = std::max(0, i - radius);
            const int high = std::min(length, i + radius + 1);
            start[i * step] = uchar((source[size_t(high)] - source[size_t(low)] + width / 2) / width);
        }
    }
}

void blur(QImage &alpha, double sigma)
{
    if (sigma < 0.5)
        return;
    uchar *data = alpha.bits();
    const qsizetype stride = alpha.bytesPerLine();
    for (const int box : boxes(sigma)) {
        const int radius = (box - 1) / 2;
        boxPass(data, alpha.height(), alpha.width(), stride, 1, radius);
        boxPass(data, alpha.width(), alpha.height(), 1, stride, radius);
    }
}

// The shadow picture of a plate of `plate` device pixels with `margin` pixels of
// room on every side, in the opaque colour `rgb`.
QImage picture(const Key &key, qreal ratio)
{
    QImage alpha(key.width + 2 * key.margin, key.height + 2 * key.margin, QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter painter(&alpha);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPath(Squircle::path(QRectF(key.margin, key.margin, key.width, key.height), key.radius / 64.0));
    }
    blur(alpha, key.sigma / 64.0);
    QImage coloured(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.fill(QColor(key.rgb));
    {
        QPainter painter(&coloured);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, alpha);
    }
    coloured.setDevicePixelRatio(ratio);
    return coloured;
}

// The line `line` of `image` repeated to a tile of some length along it (tiling
// blends a row of the tile at a time), in device pixels: tiled at the device's own
// scale it blends untransformed.
QPixmap strip(const QImage &image, const QRect &line)
{
    constexpr int length = 64;
    const bool across = line.width() == 1; // a column, repeated sideways
    QImage pixels(across ? QSize(length, line.height()) : QSize(line.width(), length), image.format());
    {
        QPainter painter(&pixels);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        QImage one = image.copy(line);
        one.setDevicePixelRatio(1);
        for (int at = 0; at < length; ++at)
            painter.drawImage(across ? QPoint(at, 0) : QPoint(0, at), one);
    }
    return QPixmap::fromImage(pixels);
}

// Tiles `strip` over `to` (in points) pixel for pixel.
void tile(QPainter &painter, const QRectF &to, const QPixmap &strip, qreal ratio)
{
    painter.save();
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawTiledPixmap(QRectF(to.topLeft() * ratio, to.size() * ratio), strip);
    painter.restore();
}

// Images and pixmaps are implicitly shared, so handing out a copy costs nothing.
Picture cached(const Key &key, qreal ratio, int border)
{
    if (const Picture *found = cache().object(key))
        return *found;
    Picture made{picture(key, ratio), {}, {}, {}, {}};
    qsizetype bytes = made.image.sizeInBytes();
    if (border > 0) {
        const int size = made.image.width();
        made.top = strip(made.image, QRect(border, 0, 1, border));
        made.bottom = strip(made.image, QRect(border, size - border, 1, border));
        made.left = strip(made.image, QRect(0, border, border, 1));
        made.right = strip(made.image, QRect(size - border, border, border, 1));
        bytes += 4 * qsizetype(border) * 64 * 4;
    }
    cache().insert(key, new Picture(made), bytes);
    return made;
}

qreal pixelRatio(const QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    return device ? device->devicePixelRatioF() : 1.0;
}

} // namespace

void paint(QPainter &painter, const QRectF &shape, qreal radius, const ShadowStyle &shadow)
{
    // Nothing to see: a panel opening draws its cards' shadows at no opacity first.
    if (shape.isEmpty() || shadow.color.alpha() == 0 || painter.opacity() <= 0)
        return;
    const qreal ratio = pixelRatio(painter);
    const double sigma = std::max(shadow.blur, 0.0) / 2 * ratio;
    const int margin = int(std::ceil(3 * sigma)) + 1;
    const qreal radiusPx = std::max(radius, 0.0) * ratio;
    // Slices: a corner and its blur reach this far in from each side of the picture.
    const int corner = int(std::ceil(std::min(radiusPx * 1.52866483, std::min(shape.width(), shape.height()) * ratio / 2)));
    const int border = corner + 2 * margin;
    const int widthPx = int(std::lround(shape.width() * ratio));
    const int heightPx = int(std::lround(shape.height() * ratio));
    const bool sliced = widthPx > 2 * (corner + margin) + 2 && heightPx > 2 * (corner + margin) + 2;
    // A sliced picture is of the smallest plate with a one-pixel straight middle.
    const int plate = 2 * (corner + margin) + 1;

    QColor opaque = shadow.color;
    opaque.setAlpha(255);
    const Key key{sliced ? plate : widthPx,
                  sliced ? plate : heightPx,
                  int(std::lround(radiusPx * 64)),
                  int(std::lround(sigma * 64)),
                  margin,
                  opaque.rgb()};
    const Picture cachedPicture = cached(key, ratio, sliced ? border : 0);
    const QImage &image = cachedPicture.image;

    const QRectF target = shape.translated(shadow.offset).adjusted(-margin / ratio, -margin / ratio, margin / ratio,
                                                                    margin / ratio);
    painter.save();
    painter.setOpacity(painter.opacity() * shadow.color.alphaF());
    if (!sliced) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image);
        painter.restore();
        return;
    }
    // Nine slices: corners as they are; along each straight edge the picture does not
    // change, so the line across it is tiled there, which blends as fast as the
    // corners where stretching it goes through a transformed blend of every pixel.
    const qreal b = border / ratio; // slice size in points
    const int size = image.width(); // square
    const std::array<double, 4> sx{0.0, double(border), double(size - border), double(size)};
    const std::array<double, 4> tx{target.left(), target.left() + b, target.right() - b, target.right()};
    const std::array<double, 4> ty{target.top(), target.top() + b, target.bottom() - b, target.bottom()};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRectF to(QPointF(tx[size_t(column)], ty[size_t(row)]),
                            QPointF(tx[size_t(column) + 1], ty[size_t(row) + 1]));
            const QRectF from(QPointF(sx[size_t(column)], sx[size_t(row)]),
                              QPointF(sx[size_t(column) + 1], sx[size_t(row) + 1]));
            if (to.isEmpty())
                continue;
            // The middle is one colour: filling it is exact, where stretching one pixel
            // over the whole plate through a smooth transform costs as much as the
            // rest of a card together.
            if (row == 1 && column == 1)
                painter.fillRect(to, image.pixelColor(border, border));
            else if (row == 1)
                tile(painter, to, column == 0 ? cachedPicture.left : cachedPicture.right, ratio);
            else if (column == 1)
                tile(painter, to, row == 0 ? cachedPicture.top : cachedPicture.bottom, ratio);
            else
                painter.drawImage(to, image, from);
        }
    }
    painter.restore();
}

int cachedPictures() { return int(cache().count()); }

void forgetPictures() { cache().clear(); }

} // namespace nuvora::ShadowCache
