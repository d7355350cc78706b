/*
 * Checks the geometry and look of the kit's button styles. A table pairs a factory for each style
 * with its expected size, radius, tone and width policy, and one parameterised test runs through
 * it. The other tests lay out two footer buttons in a row, or render a button through render() and
 * read pixels back to find its fill and label.
 */
#include "kit/NuvoraButton.h"
#include "kit/NuvoraFooterButton.h"
#include "kit/NuvoraIconButton.h"
#include "kit/NuvoraLoginButton.h"

#include "KitTestSupport.h"
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "support/CaseName.h"
#include "support/widgets/RenderOutput.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace nuvora {
namespace {

using Tone = NuvoraControlTone;

// Width of the label in the 12-point medium font, rounded up to a whole number as a size hint
// needs; the expected sizes below are built on it.
int labelWidth(const QString &text) { return int(std::ceil(QFontMetricsF(AppFont::font(12, AppFont::medium)).horizontalAdvance(text))); }

// The button and its size are given as functions, not values, so that widgets and font metrics are
// created inside the running test, when the application exists, and each run gets a new button.
struct StyleCase {
    std::string name;
    std::function<NuvoraPlainButton *()> make;
    std::function<QSize()> size;
    qreal radius;
    Tone tone;
    QSizePolicy::Policy horizontal;
};

void PrintTo(const StyleCase &c, std::ostream *out) { *out << c.name; }

class ButtonStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(ButtonStyles, SizeRadiusAndTone)
{
    const StyleCase &c = GetParam();
    QWidget window;
    NuvoraPlainButton *button = c.make();
    // The factory returns a button without a parent; from here the window owns it and deletes it
    // at the end of the test.
    button->setParent(&window);
    EXPECT_EQ(button->sizeHint(), c.size());
    EXPECT_EQ(button->radius(), c.radius);
    EXPECT_EQ(button->tone(), c.tone);
    EXPECT_EQ(button->sizePolicy().horizontalPolicy(), c.horizontal);
    // A disabled button keeps its size.
    button->setEnabled(false);
    EXPECT_EQ(button->sizeHint(), c.size());
}

const QString exportText = u"加密导出"_qs;
// Too long for the login button on purpose: its case below still expects 112 x 36, since that
// style does not grow with its label.
const QString longLogin = u"登录 一个名字很长很长的平台"_qs;

INSTANTIATE_TEST_SUITE_P(
    Styles, ButtonStyles,
    ::testing::Values(
        StyleCase{"button", [] { return new NuvoraButton(exportText); },
                  [] { return QSize(labelWidth(exportText) + 32, 38); }, 11, Tone::surface, QSizePolicy::Fixed},
        StyleCase{"primaryButton", [] { return new NuvoraButton(u"添加第一个账号"_qs, true); },
                  [] { return QSize(labelWidth(u"添加第一个账号"_qs) + 32, 38); }, 11, Tone::primary,
                  QSizePolicy::Fixed},
        StyleCase{"iconButton", [] { return new NuvoraIconButton; }, [] { return QSize(30, 30); }, 10, Tone::inset,
                  QSizePolicy::Fixed},
        StyleCase{"loginButton", [] { return new NuvoraLoginButton(u"登录 Codex"_qs); }, [] { return QSize(112, 36); },
                  11, Tone::inset, QSizePolicy::Fixed},
        StyleCase{"loginButtonLongLabel", [] { return new NuvoraLoginButton(longLogin); },
                  [] { return QSize(112, 36); }, 11, Tone::inset, QSizePolicy::Fixed},
        StyleCase{"footerButton", [] { return new NuvoraFooterButton(u"退出"_qs); },
                  [] { return QSize(labelWidth(u"退出"_qs) + 16, 42); }, 12, Tone::footer, QSizePolicy::Expanding}),
    test::CaseName());

TEST(ButtonStyles, FooterButtonsShareTheOfferedWidth)
{
    QWidget footer;
    auto *row = new QHBoxLayout(&footer);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    auto *add = new NuvoraFooterButton(u"添加账号"_qs);
    auto *quit = new NuvoraFooterButton(u"退出"_qs);
    row->addWidget(add);
    row->addWidget(quit);
    footer.resize(390, 42);
    // The footer is never shown, so the layout is run by hand; otherwise the widths read below
    // could be stale.
    footer.layout()->activate();
    EXPECT_EQ(add->width(), quit->width());
    // Margins of 32 and the gap of 8 leave 350, so each button gets 175 although their labels
    // differ in length.
    EXPECT_EQ(add->width() + quit->width() + 8 + 32, 390);
    EXPECT_EQ(add->height(), 42);
}

// Renders `button` at its natural size in a window of `scheme` that owns it.
QImage render(QWidget &host, QWidget *button, ColorScheme scheme)
{
    ControlContext::of(&host)->setColorScheme(scheme);
    button->setParent(&host);
    // No layout manages the button here, so it needs its size set before it is grabbed.
    button->resize(button->sizeHint());
    return test::grabWidget(button);
}

TEST(ButtonStyles, PrimaryFillAndLabelFollowTheScheme)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const bool dark = scheme == ColorScheme::dark;
        QWidget host;
        auto *button = new NuvoraButton(u"保存"_qs, true);
        const QImage image = render(host, button, scheme);
        // Inside the padding, away from the label and the border.
        EXPECT_TRUE(test::near(test::pixelAt(image, {8, 19}), dark ? test::greyColor(0.94) : test::greyColor(0.07)));
        // The label's strokes are the contrasting colour.
        bool sawLabel = false;
        // One contrasting pixel in the middle row is enough, as the row also passes between
        // strokes. The fill itself cannot match: it is light in the dark scheme and dark in the
        // light one.
        for (int x = 16; x < button->width() - 16; ++x) {
            const QColor at = test::pixelAt(image, {qreal(x), 19});
            sawLabel = sawLabel || (dark ? at.lightness() < 60 : at.lightness() > 200);
        }
        EXPECT_TRUE(sawLabel) << (dark ? "dark" : "light");
    }
}

TEST(ButtonStyles, LoginLabelStartsSixteenFromTheLeadingEdge)
{
    QWidget host;
    auto *button = new NuvoraLoginButton(u"登录 Codex"_qs);
    const QImage image = render(host, button, ColorScheme::light);
    // 112 x 36 points at ratio 2. The pixel limits below depend on that ratio, so another size
    // ends the test here.
    ASSERT_EQ(image.size(), QSize(224, 72));
    int first = -1;
    for (int x = 0; x < image.width() && first < 0; ++x) {
        // Only the middle rows are searched, which keeps the top and bottom edges out of it.
        // Columns go from left to right, so the first dark pixel found is the label's leftmost.
        for (int y = 20; y < 52; ++y) {
            if (image.pixelColor(x, y).lightness() < 128) {
                first = x;
                break;
            }
        }
    }
    // Device pixels at ratio 2: the first ink of the label lies just inside 16 points.
    EXPECT_GE(first, 32);
    // 36 pixels are 18 points, leaving 2 for the blank space before the first stroke. If no ink
    // was found, first is still -1 and fails the lower limit.
    EXPECT_LE(first, 36);
}

} // namespace
} // namespace nuvora
