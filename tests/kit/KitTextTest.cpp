/*
 * Checks four text helpers by comparing their widths with Qt's own font metrics and by painting
 * into white images whose dark pixels are then searched. The measuring half of a helper and its
 * drawing half are tied together this way: ink must end, or be centred, where the computed width
 * says. The tool tip helper is checked through a real widget, once as the markup it displays and
 * once as the description offered to screen readers.
 */
#include "kit/AppFont.h"
#include "kit/FractionalFont.h"
#include "kit/PlainText.h"
#include "kit/TabularDigits.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include <QAccessible>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

TEST(AppFont, PixelSizesWeightsAndTheChineseFallback)
{
    const QFont medium = AppFont::font(12, AppFont::medium);
    EXPECT_EQ(medium.pixelSize(), 12);
    EXPECT_EQ(medium.weight(), QFont::Medium);
    EXPECT_EQ(AppFont::font(17, AppFont::semibold).weight(), QFont::DemiBold);
    // A weight between Qt's named steps must survive unrounded.
    EXPECT_EQ(AppFont::font(10, 650).weight(), 650);


    // Chinese text is drawn with the Simplified Chinese Noto face.
    QTextLayout layout(u"额度"_s, AppFont::font(12));
    // A layout has no glyph runs until a line has been created between beginLayout and endLayout,
    // so these calls must come before glyphRuns.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.first().rawFont().familyName(), u"Noto Sans CJK SC"_s);
}

TEST(FractionalFont, MeasuresAndDrawsBetweenTheWholeSizes)
{
    const QString sample = u"恢复时间 3小时 5分钟 后恢复"_s;
    const FractionalFont between(9.5);
    const qreal nine = QFontMetricsF(AppFont::font(9)).horizontalAdvance(sample);
    const qreal ten = QFontMetricsF(AppFont::font(10)).horizontalAdvance(sample);
    // The margin of one on each side makes a font rounded to 9 or to 10 fail, since its width
    // would equal one of the two bounds.
    EXPECT_GT(between.horizontalAdvance(sample), nine + 1);
    EXPECT_LT(between.horizontalAdvance(sample), ten - 1);

    // What it draws spans what it measures.
    QImage image(400, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        between.drawText(painter, QRectF(10, 0, 380, 40), Qt::AlignLeft | Qt::AlignVCenter, sample);
    }
    // Stays -1 when nothing dark is found, so a blank drawing also fails the check below.
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 160)
                right = std::max(right, x);
    // The text starts at x = 10, so its last ink should lie near 10 plus the advance. The slack of
    // 3 allows for the last glyph's side bearing and soft edges.
    EXPECT_NEAR(right, 10 + between.horizontalAdvance(sample), 3);
}

TEST(TabularDigits, EveryDigitTakesOneCell)
{
    const QFont font = AppFont::font(23, AppFont::semibold);
    const qreal cell = TabularDigits::cellWidth(font);
    EXPECT_DOUBLE_EQ(TabularDigits::width(u"111"_s, font), 3 * cell);
    EXPECT_DOUBLE_EQ(TabularDigits::width(u"888"_s, font), 3 * cell);
    // The letter keeps its natural advance; just the two digits take cells.
    EXPECT_DOUBLE_EQ(TabularDigits::width(u"v10"_s, font), 2 * cell + QFontMetricsF(font).horizontalAdvance(u"v"_s));

    // A narrow digit is centred in its cell.
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        TabularDigits::draw(painter, QPointF(10, 40), u"1"_s);
    }
    // Starts as an inverted range: with no ink, left stays 200 and right stays -1, and the
    // assertion after the loop stops the test.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    // Both columns are inclusive, hence the + 1: ink in columns 14 to 17 covers 14 up to 18, with
    // its centre at 16.
    EXPECT_NEAR((left + right + 1) / 2.0, 10 + cell / 2, 2.5);
}

TEST(PlainText, ToolTipsShowOutsideTextLiterally)
{
    QWidget widget;
    PlainText::setToolTip(&widget, u"<b>Team</b> & co\nline two"_s);
    const QString shown = widget.toolTip();
    EXPECT_TRUE(shown.contains(u"&lt;b&gt;Team&lt;/b&gt; &amp; co"_s));
    EXPECT_FALSE(shown.contains(u"<b>"_s));
    EXPECT_TRUE(shown.contains(u"<br"_s)) << shown.toStdString();
    // Empty text must stay empty rather than become empty markup, because Qt shows no tip for an
    // empty string.
    EXPECT_TRUE(PlainText::toolTip(QString()).isEmpty());
    // Screen readers get the text itself, not the markup that shows it.
    QAccessibleInterface *described = QAccessible::queryAccessibleInterface(&widget);
    ASSERT_NE(described, nullptr);
    EXPECT_EQ(described->text(QAccessible::Description), u"<b>Team</b> & co\nline two"_s);
}

} // namespace
} // namespace nuvora
