#include "kit/ShadowCache.h"

#include "KitTestSupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

// The shadow alone of a plate of `size` at (40, 40), at pixel ratio 2.
QImage shadowOf(const QSizeF &size, const ShadowStyle &shadow)
{
    QImage image(QSize(int(size.width()) + 80, int(size.height()) + 80) * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ShadowCache::paint(painter, QRectF(QPointF(40, 40), size), 10, shadow);
    return image;
}

TEST(ShadowCache, LargePlatesShareOneSlicedPictureThatMatchesAWholeOne)
{
    // Starts from an empty cache: the pictures earlier cases made may include these.
    ShadowCache::forgetPictures();
    const ShadowStyle shadow{QColor(0, 0, 0, 255), 10, {0, 3}};
    // 60 points is below the size where slicing starts for this corner and blur.
    const QImage whole = shadowOf({60, 60}, shadow);
    const int before = ShadowCache::cachedPictures();
    const QImage large = shadowOf({300, 200}, shadow);
    const QImage larger = shadowOf({500, 90}, shadow);
    EXPECT_EQ(ShadowCache::cachedPictures(), before + 1);

    // Near the top-left corner (within 30 points, farther than the blur reaches from
    // the small plate's other sides) the pictures agree.
    for (const QPointF at : {QPointF(28, 36), QPointF(40, 43), QPointF(45, 45), QPointF(33, 60), QPointF(60, 30),
                             QPointF(55, 41.5), QPointF(70, 70)})
        EXPECT_NEAR(test::pixelAt(large, at).alpha(), test::pixelAt(whole, at).alpha(), 3) << at.x() << "," << at.y();

    // The straight edges are the same all along, and the shadow lies 3 points down.
    const int below = test::pixelAt(large, {190, 242}).alpha();
    EXPECT_EQ(test::pixelAt(large, {100, 242}).alpha(), below);
    EXPECT_EQ(test::pixelAt(larger, {300, 132}).alpha(), below);
    EXPECT_GT(below, test::pixelAt(large, {190, 38}).alpha());
    EXPECT_EQ(test::pixelAt(large, {190, 275}).alpha(), 0);

    // The middle, filled rather than stretched, is the small plate's middle, and meets
    // the edge slices without a seam.
    EXPECT_NEAR(test::pixelAt(large, {190, 140}).alpha(), test::pixelAt(whole, {70, 73}).alpha(), 3);
    for (const qreal x : {60.0, 70.0, 80.0, 90.0})
        EXPECT_NEAR(test::pixelAt(large, {x, 140}).alpha(), test::pixelAt(large, {190, 140}).alpha(), 3) << x;
}

TEST(ShadowCache, OpacityIsTheColoursAlphaWithoutANewPicture)
{
    const QImage strong = shadowOf({300, 200}, {QColor(0, 0, 0, 255), 10, {0, 3}});
    const int before = ShadowCache::cachedPictures();
    const QImage faint = shadowOf({300, 200}, {QColor::fromRgbF(0, 0, 0, 0.12f), 10, {0, 3}});
    EXPECT_EQ(ShadowCache::cachedPictures(), before);
    EXPECT_NEAR(test::pixelAt(faint, {190, 242}).alpha(), test::pixelAt(strong, {190, 242}).alpha() * 0.12, 1.5);
}

} // namespace
} // namespace nuvora
