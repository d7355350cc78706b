#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <functional>
#include <vector>

namespace nuvora::test {

// One glyph drawing on a transparent image at a device pixel ratio, read back in
// points: what a test asserts about is where the ink lands and how strong it is.
class GlyphCanvas {
public:
    using Draw = std::function<void(QPainter &)>;

    GlyphCanvas(const QSizeF &size, const Draw &draw, qreal ratio = 2)
        : m_ratio(ratio),
          m_image(QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)),
                  QImage::Format_ARGB32_Premultiplied)
    {
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::transparent);
        QPainter painter(&m_image);
        draw(painter);
    }

    const QImage &image() const { return m_image; }

    // The colour of the device pixel under `point` (in points).
    QColor colorAt(QPointF point) const
    {
        return m_image.pixelColor(static_cast<int>(point.x() * m_ratio), static_cast<int>(point.y() * m_ratio));
    }
    qreal alphaAt(QPointF point) const { return colorAt(point).alphaF(); }

    // The strongest opacity anywhere.
    qreal maxAlpha() const
    {
        int strongest = 0;
        forEachPixel([&](int, int, int alpha) { strongest = std::max(strongest, alpha); });
        return strongest / 255.0;
    }

    // The summed opacity of every pixel, in device pixels: how much ink was laid down.
    qreal inkAmount() const
    {
        qreal sum = 0;
        forEachPixel([&](int, int, int alpha) { sum += alpha / 255.0; });
        return sum;
    }

    // The bounds, in points, of the pixels at least `threshold` opaque.
    QRectF inkBounds(qreal threshold = 0.02) const
    {
        int left = m_image.width(), top = m_image.height(), right = -1, bottom = -1;
        forEachPixel([&](int x, int y, int alpha) {
            if (alpha < threshold * 255)
                return;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        });
        if (right < 0)
            return {};
        return QRectF(left / m_ratio, top / m_ratio, (right - left + 1) / m_ratio, (bottom - top + 1) / m_ratio);
    }

    // The area, in square points, of clear pixels that ink encloses: a hole cut out of
    // a solid, as opposed to the clear space around the glyph.
    qreal enclosedClearArea() const
    {
        const int width = m_image.width();
        const int height = m_image.height();
        const auto clear = [&](int x, int y) { return qAlpha(m_image.pixel(x, y)) < 128; };
        std::vector<char> outside(static_cast<std::size_t>(width * height), 0);
        std::vector<QPoint> pending;
        const auto reach = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                return;
            char &seen = outside[static_cast<std::size_t>(y * width + x)];
            if (seen || !clear(x, y))
                return;
            seen = 1;
            pending.emplace_back(x, y);
        };
        for (int x = 0; x < width; ++x) {
            reach(x, 0);
            reach(x, height - 1);
        }
        for (int y = 0; y < height; ++y) {
            reach(0, y);
            reach(width - 1, y);
        }
        while (!pending.empty()) {
            const QPoint point = pending.back();
            pending.pop_back();
            reach(point.x() + 1, point.y());
            reach(point.x() - 1, point.y());
            reach(point.x(), point.y() + 1);
            reach(point.x(), point.y() - 1);
        }
        int enclosed = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                enclosed += clear(x, y) && !outside[static_cast<std::size_t>(y * width + x)];
        }
        return enclosed / (m_ratio * m_ratio);
    }

    // The largest difference in opacity between this picture and `other`, pixel by pixel.
    qreal maxAlphaDifference(const QImage &other) const
    {
        int largest = 0;
        forEachPixel([&](int x, int y, int alpha) {
            largest = std::max(largest, std::abs(alpha - qAlpha(other.pixel(x, y))));
        });
        return largest / 255.0;
    }

    // How many pixels differ in opacity from `other` by more than `threshold`.
    int differingPixels(const QImage &other, qreal threshold) const
    {
        int count = 0;
        forEachPixel([&](int x, int y, int alpha) {
            count += std::abs(alpha - qAlpha(other.pixel(x, y))) > threshold * 255;
        });
        return count;
    }

private:
    template<typename Visit>
    void forEachPixel(Visit visit) const
    {
        for (int y = 0; y < m_image.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(m_image.constScanLine(y));
            for (int x = 0; x < m_image.width(); ++x)
                visit(x, y, qAlpha(line[x]));
        }
    }

    qreal m_ratio;
    QImage m_image;
};

} // namespace nuvora::test
