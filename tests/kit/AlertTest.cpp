// The alert before an action that cannot be undone: its size from its message, what
// screen readers meet, and the destructive button's readable red.
#include "kit/Alert.h"

#include "KitTestSupport.h"
#include "kit/DestructiveButton.h"
#include "kit/FloatingSurface.h"
#include "kit/NuvoraInkPhase.h"
#include "kit/SystemColor.h"
#include "support/widgets/RenderOutput.h"

#include <QAccessible>
#include <QScreen>

#include <gtest/gtest.h>

#include <cmath>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

TEST(Alert, IsAsWideAsItsMessageWithinItsBounds)
{
    QWidget window;
    ControlContext::of(&window)->setWindowsComposited(true);
    Alert brief(u"移除？"_s, u"好。"_s, u"取消"_s, u"移除"_s, &window);
    brief.adjustSize();
    EXPECT_EQ(brief.plate().width(), Alert::leastWidth);
    // The widget is larger than the visible plate by the surface's margins, so the size checks in
    // this test measure the plate.
    EXPECT_EQ(brief.size(), brief.plate().size().grownBy(brief.surface()->margins()));

    const QString wordy = u"将删除 Nuvora 保存的这个账号及其登录凭据，不会注销平台上的账号。"_s.repeated(4);
    Alert lengthy(u"移除这个账号？"_s, wordy, u"取消"_s, u"移除"_s, &window);
    lengthy.adjustSize();
    EXPECT_EQ(lengthy.plate().width(), Alert::mostWidth);
    // Wrapped, and every line shown: the buttons sit below the whole message.
    EXPECT_GT(lengthy.plate().height(), brief.plate().height() + 3 * 12);
    EXPECT_TRUE(lengthy.cancelButton()->isPrimary());
    // QRect::bottom() is the last row inside the rectangle, one less than y + height, so both
    // sides add 1 to compare true edges.
    EXPECT_EQ(lengthy.cancelButton()->geometry().bottom() + 1 + Alert::padding,
              lengthy.plate().bottom() + 1);
    EXPECT_LT(lengthy.cancelButton()->x(), lengthy.actionButton()->x());
}

TEST(Alert, StandsOverTheMiddleOfItsWindowInsideTheScreen)
{
    QWidget window;
    window.setGeometry(60, 40, 500, 400);
    window.show();
    Alert alert(u"移除这个账号？"_s, u"不会注销平台上的账号。"_s, u"取消"_s, u"移除"_s, &window);
    alert.open();
    // The plate's centre is compared, not the widget's, because the surface's margins around the
    // plate need not be equal.
    EXPECT_EQ(alert.mapToGlobal(alert.plate().center()), window.geometry().center());
    alert.reject();

    // A window mostly off the screen's top left: the alert stays on the screen.
    window.setGeometry(-400, -300, 500, 400);
    // Opening again must work out the position afresh. The window's centre is now near (-150,
    // -100), so centring alone would put the plate's corner off the screen.
    alert.open();
    const QRect usable = window.screen()->availableGeometry();
    const QRect plate(alert.mapToGlobal(alert.plate().topLeft()), alert.plate().size());
    // The visible plate keeps 4 from the usable area's edges; only the margins around it may reach
    // further.
    EXPECT_EQ(plate.topLeft(), usable.topLeft() + QPoint(4, 4));
}

TEST(Alert, ScreenReadersMeetAnAlertNamedByItsTitle)
{
    QWidget window;
    Alert alert(u"移除这个账号？"_s, u"不会注销平台上的账号。"_s, u"取消"_s, u"移除"_s, &window);
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(&alert);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->role(), QAccessible::AlertMessage);
    EXPECT_EQ(shown->text(QAccessible::Name), u"移除这个账号？"_s);
    EXPECT_EQ(shown->text(QAccessible::Description), u"不会注销平台上的账号。"_s);
    EXPECT_EQ(alert.windowTitle(), u"移除这个账号？"_s);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(alert.cancelButton()),
                                    static_cast<QAbstractButton *>(alert.actionButton())}) {
        QAccessibleInterface *answer = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->role(), QAccessible::Button);
        EXPECT_EQ(answer->text(QAccessible::Name), button->text());
    }
}

// Relative luminance, from 0 for black to 1 for white: the sRGB channels are made linear first,
// then weighted by how bright they look. Alpha is ignored, so the result describes a colour as
// seen only when it is opaque.
qreal luminance(const QColor &color)
{
    const auto linear = [](qreal c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// Contrast ratio, the same in either argument order: 1 for equal colours, and 1.05 / 0.05 = 21 for
// black on white. The 0.05 also keeps the divisor above zero.
qreal contrast(const QColor &a, const QColor &b)
{
    const qreal one = luminance(a) + 0.05;
    const qreal other = luminance(b) + 0.05;
    return std::max(one, other) / std::min(one, other);
}

TEST(DestructiveButton, ItsRedLabelStaysReadableAtRestAndHovered)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        QWidget host;
        ControlContext::of(&host)->setColorScheme(scheme);
        auto *button = new DestructiveButton(u"移除"_s, &host);
        EXPECT_EQ(button->tone(), NuvoraControlTone::inset);
        EXPECT_EQ(button->labelColor(), SystemColor::red(scheme));
        for (const qreal progress : {0.0, 1.0}) {
            // The fill is computed straight from the ink phase at both ends of the hover, 0 at
            // rest and 1 hovered, so no animation has to run.
            const QColor fill = NuvoraInkPhase{progress, NuvoraControlTone::inset, true, 11, scheme}.ink().fill;
            // 4.5 is the usual accessibility minimum for text of normal size; a change to the red
            // or to the inset fill has to keep both schemes above it.
            EXPECT_GE(contrast(SystemColor::red(scheme), fill), 4.5) << int(scheme) << " at " << progress;
        }
        // The label is drawn in it.
        button->resize(button->sizeHint());
        const QImage image = test::grabWidget(button);
        bool sawRed = false;
        // Scans one row between the side paddings and stops at the first red pixel, because the
        // row also crosses gaps between strokes.
        for (int x = 16; x < button->width() - 16 && !sawRed; ++x) {
            const QColor at = test::pixelAt(image, {qreal(x), 19});
            // Red must lead both other channels by more than 60, which grey fill or grey text
            // cannot do.
            sawRed = at.red() > at.green() + 60 && at.red() > at.blue() + 60;
        }
        EXPECT_TRUE(sawRed);
        // Disabled, it looks like any disabled button.
        button->setEnabled(false);
        EXPECT_EQ(button->labelColor(), button->ink().foreground);
    }
}

} // namespace
} // namespace nuvora
