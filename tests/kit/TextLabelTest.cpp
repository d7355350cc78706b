/*
 * Tests text labels and symbol views as they sit in a window or inside a control: which colour
 * they resolve, how text is measured, wrapped and shortened, and what reaches the screen. Colour
 * comes from the surroundings, so these tests set the scheme on the window's ControlContext and
 * then read the views' colours or grab the window. The layout tests need no window and compare a
 * label's measurements with font metrics or with a second label. Views created with a parent
 * belong to it and go when the window on the stack does.
 */
#include "kit/TextLabel.h"

#include "KitTestSupport.h"
#include "kit/ControlContext.h"
#include "kit/ForegroundStyle.h"
#include "kit/NuvoraPlainButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/SymbolView.h"
#include "kit/SystemColor.h"
#include "support/CaseName.h"
#include "support/widgets/RenderOutput.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

// Where a view sits: a window of one scheme, or inside a kit control there.
struct StyleCase {
    std::string name;
    ColorScheme scheme;
    // When true, the views are children of a primary button, whose own colour and label scheme
    // replace those of the window.
    bool inControl;
    ForegroundStyle style;
    QColor expected;
};
void PrintTo(const StyleCase &c, std::ostream *os) { *os << c.name; }

// One grey level with its alpha kept separate, as a foreground style scales only the alpha of the
// base colour.
QColor grey(float level, float alpha) { return QColor::fromRgbF(level, level, level, alpha); }

class ForegroundStyles : public ::testing::TestWithParam<StyleCase> {};

// Asks for the same style by three routes, the free function, the label and the symbol view, which
// must agree with the table and so with one another.
TEST_P(ForegroundStyles, ResolveAgainstWhereTheViewSits)
{
    const StyleCase &c = GetParam();
    QWidget window;
    ControlContext::of(&window)->setColorScheme(c.scheme);
    // The parent decides what the views inherit, so it is chosen before they are created.
    QWidget *host = &window;
    if (c.inControl) {
        auto *control = new NuvoraPlainButton(11, NuvoraControlTone::primary, &window);
        host = control;
    }
    auto *label = new TextLabel(u"文字"_s, 12, QFont::Normal, host);
    auto *symbol = new SymbolView(Symbol::clock, 12, QFont::Normal, c.style, host);
    // The label takes its style through a setter, while the symbol view above received it in its
    // constructor; both ways are covered.
    label->setForeground(c.style);
    EXPECT_TRUE(test::near(foregroundColor(label, c.style), c.expected, 1));
    EXPECT_TRUE(test::near(label->textColor(), c.expected, 1));
    EXPECT_TRUE(test::near(symbol->color(), c.expected, 1));
}

// Secondary is 0.5 of the base alpha in the light scheme and 0.55 in the dark one. In the control
// it is 0.96 × 0.55 = 0.528 although the window is light, which shows that the control's label
// scheme is the one applied.
INSTANTIATE_TEST_SUITE_P(
    Levels, ForegroundStyles,
    ::testing::Values(
        StyleCase{"LightPrimaryIsInk", ColorScheme::light, false, ForegroundStyle::primary, grey(0.07f, 1)},
        StyleCase{"LightSecondary", ColorScheme::light, false, ForegroundStyle::secondary, grey(0.07f, 0.5f)},
        StyleCase{"LightTertiary", ColorScheme::light, false, ForegroundStyle::tertiary, grey(0.07f, 0.26f)},
        StyleCase{"DarkPrimaryIsInk", ColorScheme::dark, false, ForegroundStyle::primary, grey(0.94f, 1)},
        StyleCase{"DarkSecondary", ColorScheme::dark, false, ForegroundStyle::secondary, grey(0.94f, 0.55f)},
        StyleCase{"DarkTertiary", ColorScheme::dark, false, ForegroundStyle::tertiary, grey(0.94f, 0.25f)},
        // A primary control in the light scheme publishes white at 0.96 and a dark label
        // scheme: the levels follow the control's colour.
        StyleCase{"InControlPrimary", ColorScheme::light, true, ForegroundStyle::primary, grey(1, 0.96f)},
        StyleCase{"InControlSecondary", ColorScheme::light, true, ForegroundStyle::secondary, grey(1, 0.96f * 0.55f)}),
    test::CaseName());

TEST(TextLabel, ShowsTextFromOutsideAsItIs)
{
    // The string holds tags and an ampersand, which a label that detects rich text would interpret
    // and hide.
    TextLabel label(u"<b>粗体</b> & <a href=\"x\">链接</a>"_s, 12);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"<b>粗体</b> & <a href=\"x\">链接</a>"_s);
    // The markup takes its own width: it was laid out as characters.
    const QFontMetricsF metrics(label.font());
    // Had the tags been interpreted, the label would be narrower than the advance of the full
    // string.
    EXPECT_NEAR(label.naturalWidth(), metrics.horizontalAdvance(label.text()), 1);
    // Clicks pass through the label to the widget beneath it, such as a button it captions.
    EXPECT_TRUE(label.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(TextLabel, CutsAnUnwrappedLineWhereItsElideModeSays)
{
    const QString address = u"a-long-name-at-the-start@mail.an-even-longer-domain.example.com"_s;
    // Draws a single line into a fixed width of 150, far less than the address needs, so the elide
    // mode alone decides what is visible.
    const auto picture = [](const QString &text, Qt::TextElideMode mode) {
        TextLabel label(text, 11);
        label.setWordWrap(false);
        label.setElideMode(mode);
        label.resize(150, label.sizeHint().height());
        return label.grab().toImage();
    };
    // Only lends its font, so that the expected text is shortened with the same metrics the label
    // uses.
    TextLabel probe(address, 11);
    const QString middle = QFontMetricsF(probe.font()).elidedText(address, Qt::ElideMiddle, 150);
    // Guards the comparison below: if the shortened text did not keep both ends, equal pictures
    // would prove nothing about the middle mode.
    ASSERT_TRUE(middle.startsWith(u"a-"_s) && middle.endsWith(u".com"_s));
    // Both ends kept: drawn as the already shortened text is.
    EXPECT_EQ(picture(address, Qt::ElideMiddle), picture(middle, Qt::ElideRight));
    // Cutting on the right loses the end of the address, so the picture must differ. This rules
    // out a label that ignores its mode.
    EXPECT_NE(picture(address, Qt::ElideRight), picture(middle, Qt::ElideRight));
}

TEST(TextLabel, LinesBreakAtLineFeedsAndWrapWithExtraSpacing)
{
    TextLabel label(u"第一行\n第二行"_s, 12);
    // A one-line label of the same size is the unit of height, so the numbers below do not depend
    // on the installed font.
    const int oneLine = TextLabel(u"第一行"_s, 12).sizeHint().height();
    EXPECT_EQ(label.sizeHint().height(), 2 * oneLine);
    label.setLineSpacing(4);
    // Spacing goes between lines only: two lines have one gap, so 4 is added once and not twice.
    EXPECT_EQ(label.sizeHint().height(), 2 * oneLine + 4);
    // Narrower than the text: more lines, each 4 apart, never cut. Chinese breaks
    // between any two characters; a column one character wide holds six lines.
    const int width = label.sizeHint().width();
    EXPECT_EQ(label.heightForWidth(width), 2 * oneLine + 4);
    // Rounded up with one to spare, so that one character surely fits while two still do not.
    const int oneCharacter = int(std::ceil(QFontMetricsF(label.font()).horizontalAdvance(u"行"_s))) + 1;
    EXPECT_EQ(label.heightForWidth(oneCharacter), 6 * oneLine + 5 * 4);

    // Without wrapping the height stays one line per paragraph; the text is elided.
    label.setWordWrap(false);
    // Layouts ask this before they call heightForWidth; without wrapping, the width no longer
    // affects the height.
    EXPECT_FALSE(label.hasHeightForWidth());
    EXPECT_EQ(label.sizeHint().height(), 2 * oneLine + 4);
}

TEST(TextLabel, PaintsInItsStyleAndFollowsTheScheme)
{
    QWidget window;
    ControlContext::of(&window)->setColorScheme(ColorScheme::light);
    // Full blocks cover whole pixels, so some pixels carry the pure text colour instead of a blend
    // from the edges of thin strokes.
    auto *label = new TextLabel(u"██████"_s, 20, QFont::Bold, &window);
    label->resize(label->sizeHint());
    window.resize(label->size());
    // Finds the most opaque pixel, whatever its colour, so it works for light ink too. The search
    // starts from a transparent colour and replaces it only by a higher alpha, so a label that
    // drew nothing returns transparent and fails the comparison.
    const auto darkest = [&] {
        const QImage image = test::grabWidget(&window);
        QColor strongest(0, 0, 0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > strongest.alpha())
                    strongest = image.pixelColor(x, y);
        return strongest;
    };
    EXPECT_TRUE(test::near(darkest(), NuvoraTheme::ink(ColorScheme::light), 3));

    // The label is not touched here: changing the scheme on the window alone must make the next
    // grab show the new ink.
    ControlContext::of(&window)->setColorScheme(ColorScheme::dark);
    EXPECT_TRUE(test::near(darkest(), NuvoraTheme::ink(ColorScheme::dark), 3));

    // A fixed colour ignores the surrounding foreground but is still given the scheme, which is
    // dark at this point, so the dark orange is expected.
    label->setForeground(ForegroundColor::fixed([](ColorScheme scheme) { return SystemColor::orange(scheme); }));
    EXPECT_TRUE(test::near(darkest(), QColor(255, 159, 10), 3));
}

TEST(SymbolView, TurnsAboutItsCentre)
{
    QWidget window;
    ControlContext::of(&window)->setColorScheme(ColorScheme::light);
    auto *chevron = new SymbolView(Symbol::chevronDown, 24, QFont::Medium, ForegroundStyle::primary, &window);
    window.resize(chevron->size());
    EXPECT_EQ(chevron->size(), QSize(32, 32));
    EXPECT_TRUE(chevron->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Grabbed before the rotation is set, as the same view is turned and grabbed again below.
    const QImage down = test::grabWidget(&window);
    chevron->setRotation(180);
    const QImage up = test::grabWidget(&window);
    // Turned half round, the chevron is its own mirror image top to bottom.
    int differing = 0;
    // Counts pixels whose alpha differs by more than 40 between the turned chevron and the first
    // picture flipped vertically. Smaller differences are taken as edge smoothing.
    for (int y = 0; y < up.height(); ++y)
        for (int x = 0; x < up.width(); ++x)
            differing += std::abs(qAlpha(up.pixel(x, y)) - qAlpha(down.mirrored(false, true).pixel(x, y))) > 40;
    EXPECT_LE(differing, 4);
    // The coordinates are image pixels, two to a point, so the 32-point view is centred at 32. The
    // tip at grid point (12, 15) lands on 15 × 64 / 24 = 40, and after the half turn on 64 - 40 =
    // 24.
    EXPECT_GT(down.pixelColor(32, 40).alpha(), 100); // the point of the chevron, below the middle
    EXPECT_EQ(down.pixelColor(32, 14).alpha(), 0);
    EXPECT_GT(up.pixelColor(32, 24).alpha(), 100);
}

} // namespace
} // namespace nuvora
