#include "kit/NuvoraScrollEdgeFade.h"
#include "kit/NuvoraSurfaceLayer.h"

#include "KitTestSupport.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"
#include "support/widgets/RenderOutput.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using test::pixelAt;

// A widget filled with one colour: stands for content.
class Fill final : public QWidget {
public:
    Fill(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

// A surface of 200 × 100 at (20, 20) in a 240 × 160 window of `scheme`, on a
// transparent background so the shadow shows as alpha.
struct SurfaceScene {
    explicit SurfaceScene(ColorScheme scheme)
    {
        ControlContext::of(&window)->setColorScheme(scheme);
        window.resize(240, 160);
        surface->setGeometry(20, 20, 200, 100);
    }
    QWidget window;
    NuvoraSurfaceLayer *surface = new NuvoraSurfaceLayer(20, &window);
};

TEST(NuvoraSurfaceLayer, PlateShadowAndEdgeFollowTheScheme)
{
    int shadowAlpha[2] = {};
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const bool dark = scheme == ColorScheme::dark;
        SurfaceScene scene(scheme);
        const QImage image = test::grabWidget(&scene.window);
        EXPECT_TRUE(test::near(pixelAt(image, {120, 70}), NuvoraTheme::surface(scheme)));
        // The shadow falls below the plate, three points down, and fades out.
        shadowAlpha[dark] = pixelAt(image, {120, 121}).alpha();
        EXPECT_GT(shadowAlpha[dark], pixelAt(image, {120, 19}).alpha());
        EXPECT_EQ(pixelAt(image, {120, 150}).alpha(), 0);
        EXPECT_EQ(pixelAt(image, {2, 70}).alpha(), 0);
    }
    // Stronger in the dark scheme (black 0.12 against 0.026).
    EXPECT_GT(shadowAlpha[0], 0);
    EXPECT_GT(shadowAlpha[1], 3 * shadowAlpha[0]);
}

TEST(NuvoraSurfaceLayer, TheHairlineLiesOverTheContent)
{
    SurfaceScene scene(ColorScheme::dark);
    auto *content = new Fill(Qt::black, scene.surface);
    content->setGeometry(scene.surface->rect());
    const QImage image = test::grabWidget(&scene.window);
    // White at 0.045 over the black content, in the outermost half point of the
    // straight left edge; black just inside it.
    const QColor edge = pixelAt(image, {20.1, 70});
    EXPECT_GE(edge.red(), 9);
    EXPECT_LE(edge.red(), 14);
    EXPECT_EQ(pixelAt(image, {21, 70}).red(), 0);
}

// Content of solid red under a fade in a window of the light scheme.
struct FadeScene {
    FadeScene(qreal top, qreal bottom)
    {
        ControlContext::of(&viewport)->setColorScheme(ColorScheme::light);
        viewport.resize(100, 200);
        content->setGeometry(0, -50, 100, 400); // scrolled: reaches past both edges
        fade = new NuvoraScrollEdgeFade(&viewport, top, bottom);
    }
    QWidget viewport;
    Fill *content = new Fill(Qt::red, &viewport);
    NuvoraScrollEdgeFade *fade = nullptr;
};

TEST(NuvoraScrollEdgeFade, FadesFixedHeightsIntoTheCanvas)
{
    FadeScene scene(12, 24);
    const QColor canvas = NuvoraTheme::canvas(ColorScheme::light);
    QImage image = test::grabWidget(&scene.viewport);
    EXPECT_TRUE(test::near(pixelAt(image, {50, 0}), canvas, 8));
    EXPECT_TRUE(test::near(pixelAt(image, {50, 6}), QColor(248, 121, 121), 8)); // halfway
    EXPECT_TRUE(test::near(pixelAt(image, {50, 12.5}), QColor(Qt::red)));
    EXPECT_TRUE(test::near(pixelAt(image, {50, 175.5}), QColor(Qt::red)));
    EXPECT_TRUE(test::near(pixelAt(image, {50, 188}), QColor(248, 121, 121), 8));
    EXPECT_TRUE(test::near(pixelAt(image, {50, 199.5}), canvas, 8));

    // A taller area: only the middle grows.
    scene.viewport.resize(100, 300);
    new Fill(Qt::red, &scene.viewport); // added later, still under the fade
    image = test::grabWidget(&scene.viewport);
    EXPECT_EQ(scene.fade->geometry(), QRect(0, 0, 100, 300));
    EXPECT_TRUE(test::near(pixelAt(image, {50, 275.5}), QColor(Qt::red)));
    EXPECT_TRUE(test::near(pixelAt(image, {50, 288}), QColor(248, 121, 121), 8));
    EXPECT_TRUE(test::near(pixelAt(image, {50, 6}), QColor(248, 121, 121), 8));
}

TEST(NuvoraScrollEdgeFade, ZeroHeightsLeaveTheContentWhole)
{
    FadeScene scene(0, 0);
    const QImage image = test::grabWidget(&scene.viewport);
    for (const qreal y : {0.0, 100.0, 199.5})
        EXPECT_TRUE(test::near(pixelAt(image, {50, y}), QColor(Qt::red))) << y;
}

TEST(NuvoraScrollEdgeFade, TakesNoClicks)
{
    FadeScene scene(12, 24);
    EXPECT_TRUE(scene.fade->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(scene.viewport.childAt(50, 5), scene.content);
}

} // namespace
} // namespace nuvora
