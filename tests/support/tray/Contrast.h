#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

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

// How well a mark laid on a panel (`picture`, the panel's colour around the mark) reads
// as its shape: the ratio its outline holds against `panel`. The mark is every pixel
// of another colour than the panel; its outline, those of them beside a panel pixel
// (outside the mark, or seen through a cut in it). An outline pixel holds the best
// ratio found within `reach` pixels of it, so that an edge narrower than `reach`
// counts as the mark's border whether the edge or the body behind it stands out: on
// a black panel a light edge draws the shape, on a white one the dark body just
// inside the edge does. The result is the ratio nine in ten outline pixels hold: a
// mark in one colour measures that colour, and a few stray pixels carry nothing.
// 0 when the picture holds no mark.
inline double outlineRatio(const QImage &picture, const QColor &panel, int reach)
{
    const QRgb background = panel.rgb() | 0xff000000;
    const auto inMark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < picture.width() && y < picture.height()
            && (picture.pixel(x, y) | 0xff000000) != background;
    };
    std::vector<double> held;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!inMark(x, y) || (inMark(x - 1, y) && inMark(x + 1, y) && inMark(x, y - 1) && inMark(x, y + 1)))
                continue;
            double best = 1;
            for (int v = std::max(0, y - reach); v <= std::min(picture.height() - 1, y + reach); ++v) {
                for (int u = std::max(0, x - reach); u <= std::min(picture.width() - 1, x + reach); ++u)
                    best = std::max(best, ratio(QColor(picture.pixel(u, v)), panel));
            }
            held.push_back(best);
        }
    }
    if (held.empty())
        return 0;
    std::sort(held.begin(), held.end());
    return held[held.size() / 10];
}

} // namespace nuvora::test::Contrast
