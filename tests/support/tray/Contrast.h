#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

// The WCAG contrast ratio, as the tests measure a tray mark against its panel.
namespace nuvora::test::Contrast {

inline double luminance(const QColor &colour)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

inline double ratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How many pixels of `picture` stand at least `least` : 1 against `panel`: the part of
// the mark a person tells apart from the panel.
inline int pixelsStandingOut(const QImage &picture, const QColor &panel, double least = 3.0)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (ratio(QColor(picture.pixel(x, y)), panel) >= least)
                ++count;
        }
    }
    return count;
}

// `picture` (with alpha) laid on a panel of `panel`'s colour, as a tray draws it.
inline QImage onPanel(const QImage &picture, const QColor &panel)
{
    QImage laid(picture.size(), QImage::Format_RGB32);
    laid.fill(panel);
    QPainter(&laid).drawImage(0, 0, picture);
    return laid;
}

} // namespace nuvora::test::Contrast
