/*
 * Checks a small widget that shows one glyph: its size is fixed, pointer and focus pass it by, it
 * has no accessible name, and it paints in the colour it is given. Both tests build the same clock
 * view through one helper, and the colour test grabs the widget and reads a single pixel on the
 * clock's hand.
 */
#include "kit/GlyphView.h"

#include "kit/SymbolIcon.h"
#include "support/widgets/RenderOutput.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

// Ignores the scheme, so the expected colour is the same in light and dark.
ForegroundColor own(const QColor &color)
{
    return ForegroundColor::fixed([color](ColorScheme) { return color; });
}

GlyphView *clockView(QWidget *parent, const QColor &color)
{
    const qreal side = SymbolIcon::side(10); // 13.33: the widget rounds up, the glyph keeps its size
    return new GlyphView(
        {side, side},
        [](QPainter &painter, const QRectF &box, const QColor &ink) {
            SymbolIcon::paint(painter, Symbol::clock, box, ink);
        },
        own(color), parent);
}

TEST(GlyphView, IsAFixedDecorationThatThePointerAndFocusPass)
{
    QWidget window;
    GlyphView *view = clockView(&window, Qt::black);

    EXPECT_EQ(view->size(), QSize(14, 14));
    EXPECT_EQ(view->minimumSize(), view->maximumSize());
    EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(view->testAttribute(Qt::WA_TransparentForMouseEvents));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty());
}

void expectColour(const QImage &image, QPointF point, const QColor &expected)
{
    // The point is in widget units and is scaled to the image's pixels. The opacity check keeps a
    // half-covered edge pixel from passing as ink.
    const QColor found = image.pixelColor((point * image.devicePixelRatio()).toPoint());
    EXPECT_GT(found.alphaF(), 0.9);
    EXPECT_NEAR(found.red(), expected.red(), 3);
    EXPECT_NEAR(found.green(), expected.green(), 3);
    EXPECT_NEAR(found.blue(), expected.blue(), 3);
}

TEST(GlyphView, PaintsItsGlyphInTheColourItIsGiven)
{
    QWidget window;
    GlyphView *view = clockView(&window, QColor(200, 30, 30));
    window.resize(view->size());
    // The clock's hand runs up from the centre.
    const QPointF hand = QPointF(7, 7 - 2);

    expectColour(test::grabWidget(view), hand, QColor(200, 30, 30));

    // The second grab shows that a new foreground reaches the painting and not just the getter.
    view->setForeground(own(QColor(20, 90, 200)));
    EXPECT_EQ(view->color(), QColor(20, 90, 200));
    expectColour(test::grabWidget(view), hand, QColor(20, 90, 200));
}

} // namespace
} // namespace nuvora
