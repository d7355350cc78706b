/*
 * Checks the third-party notices from the raw bytes up to the finished panel. The reading tests
 * call notices() directly on bytes written to a temporary folder, on paths that cannot be read and
 * on the compiled resource. The view tests put the panel in a window, write its file and click the
 * header; the file is read at each opening, so what it holds at that click decides what appears.
 * Those scenes reduce motion, so a click takes effect at once, except where the fade itself is
 * stepped on a manual clock. The last test draws the closed and open panel in both colour schemes.
 */
#include "views/OpenSourceNoticesView.h"

#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraInteraction.h"
#include "kit/NuvoraTheme.h"
#include "kit/SymbolView.h"
#include "kit/SystemColor.h"
#include "kit/TextLabel.h"
#include "support/CaseName.h"
#include "support/TempDir.h"
#include "support/widgets/RenderCanvas.h"
#include "support/widgets/RenderOutput.h"
#include "views/NuvoraDisclosureHeaderStyle.h"
#include "views/ViewAccessibility.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QDir>
#include <QGraphicsEffect>
#include <QScrollBar>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

// `expected` tells two empty outcomes apart: an empty string is a readable file with nothing after
// its two title lines, and nullopt is a failed read.
struct NoticesCase {
    std::string name;
    QByteArray bytes;
    std::optional<QString> expected;
};
// Found by gtest through the type's namespace. It prints the row's name instead of the raw bytes,
// some of which are not valid text.
void PrintTo(const NoticesCase &c, std::ostream *os) { *os << c.name; }

// The temporary folder fixture is already a gtest test class, so just the parameter interface is
// added.
class NoticesReading : public test::TempDirTest, public ::testing::WithParamInterface<NoticesCase> {};

// The first two lines are a title and a spacer that the panel does not repeat: "A\nB\nC\nD"
// becomes "C\nD", with the remaining line feeds untouched.
TEST_P(NoticesReading, KeepsTheLinesAfterTheFirstTwoOfValidUtf8)
{
    const NoticesCase &c = GetParam();
    const QString file = path(u"THIRD_PARTY_NOTICES.txt"_s);
    writeAll(file, c.bytes);
    EXPECT_EQ(OpenSourceNoticesView::notices(file), c.expected);
}

// Carriage returns are kept as text, since only line feeds end a line. The last five rows break
// UTF-8 in different ways; each fails the whole read instead of showing replacement characters.
INSTANTIATE_TEST_SUITE_P(
    Files, NoticesReading,
    ::testing::Values(
        NoticesCase{"FourLinesKeepTheLastTwo", "A\nB\nC\nD", u"C\nD"_s},
        NoticesCase{"TwoLinesGiveNothing", "A\nB", u""_s},
        NoticesCase{"OneLineGivesNothing", "A", u""_s},
        NoticesCase{"EmptyGivesNothing", "", u""_s},
        NoticesCase{"ATrailingLineFeedStays", "A\nB\nC\n", u"C\n"_s},
        NoticesCase{"OnlyLineFeedsSplit", "A\r\nB\r\nC\r\n", u"C\r\n"_s},
        NoticesCase{"ChineseAndSymbols", "标题\n\n许可 © 2024 · “引号”", u"许可 © 2024 · “引号”"_s},
        NoticesCase{"MarkupStaysText", "t\n\n<b>bold</b> &amp;", u"<b>bold</b> &amp;"_s},
        NoticesCase{"InvalidByteFails", "A\nB\nC\xff", std::nullopt},
        NoticesCase{"CutSequenceFails", "A\nB\n\xe4\xb8", std::nullopt},
        NoticesCase{"OverlongFormFails", "A\nB\n\xc0\xaf", std::nullopt},
        NoticesCase{"SurrogateFails", "A\nB\n\xed\xa0\x80", std::nullopt},
        NoticesCase{"Latin1Fails", "A\nB\nCaf\xe9", std::nullopt}),
    test::CaseName());

class NoticesFiles : public test::TempDirTest {};

// An unreadable path gives nullopt, unlike an empty file, which gives an empty string.
TEST_F(NoticesFiles, NothingToReadIsAFailure)
{
    EXPECT_EQ(OpenSourceNoticesView::notices(path(u"missing.txt"_s)), std::nullopt);
    EXPECT_EQ(OpenSourceNoticesView::notices(path()), std::nullopt); // a folder
}

TEST(OpenSourceNotices, TheCompiledNoticesNameWhatTheApplicationShipsWith)
{
    const std::optional<QString> text = OpenSourceNoticesView::notices(OpenSourceNoticesView::defaultResource());
    // An assertion, because the lines below look inside the optional.
    ASSERT_TRUE(text.has_value());
    for (const QString &name : {u"Qt 6"_s, u"Qt Widgets"_s, u"Qt WebEngine"_s, u"QCoro"_s, u"MIT License"_s,
                                u"OpenSSL 3"_s, u"Apache License"_s, u"GLib"_s, u"Chromium"_s,
                                u"GNU LESSER GENERAL PUBLIC LICENSE"_s, u"Version 2.1, February 1999"_s,
                                u"GNU GENERAL PUBLIC LICENSE"_s})
        EXPECT_TRUE(text->contains(name)) << name.toStdString();
    // The title lines are not shown.
    EXPECT_FALSE(text->startsWith(u"Nuvora third-party notices"_s));
}

// The view in a column 600 wide, as on the about page.
struct NoticesScene {
    explicit NoticesScene(const QString &resource, bool reduceMotion = false,
                          ColorScheme scheme = ColorScheme::light)
    {
        // The context is set before the view is made, so the view is built with the right colours
        // and motion.
        ControlContext::of(&window)->setColorScheme(scheme);
        ControlContext::of(&window)->setReduceMotion(reduceMotion);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(30, 30, 30, 30);
        // Made without a parent; adding it to the layout hands it to the window, which deletes it.
        view = new OpenSourceNoticesView(nullptr, resource);
        column->addWidget(view);
        // The stretch takes up the spare height, so the panel keeps its own height whether open or
        // closed.
        column->addStretch();
        // The margins take 2 * 30 of the 660, which leaves the column its 600.
        window.resize(660, 800);
        window.show();
        // Lets the layout take effect, so that a click lands where the header really is.
        QCoreApplication::processEvents();
    }
    // The centre stays clear of the rounded corners, where a click would miss.
    void click() { QTest::mouseClick(view->header(), Qt::LeftButton, {}, view->header()->rect().center()); }

    QWidget window;
    OpenSourceNoticesView *view;
};

class NoticesView : public test::TempDirTest {
protected:
    // Only the path: a test that writes nothing starts with no file there.
    QString file() const { return path(u"notices.txt"_s); }
};

TEST_F(NoticesView, ReadsTheNoticesAfreshOnEachOpening)
{
    NoticesScene scene(file(), true);
    // Closed: nothing read, nothing shown.
    EXPECT_FALSE(scene.view->isExpanded());
    EXPECT_EQ(scene.view->noticesText(), nullptr);
    EXPECT_EQ(scene.view->failureLine(), nullptr);

    // The file appears after the view was made: the opening reads it.
    writeAll(file(), "Title\n\nFirst notice\nSecond notice");
    scene.click();
    // An assertion, because the pointer is used next and is null until an opening has read the
    // text.
    ASSERT_NE(scene.view->noticesText(), nullptr);
    EXPECT_EQ(scene.view->noticesText()->toPlainText(), u"First notice\nSecond notice"_s);

    // Broken while open: the next opening shows the failure line in orange.
    writeAll(file(), "Title\n\n\xff\xfe");
    // The first click closes the panel and the second opens it again, which is when the file is
    // read.
    scene.click();
    scene.click();
    ASSERT_NE(scene.view->failureLine(), nullptr);
    // Text and failure line replace each other; just one of them exists at a time.
    EXPECT_EQ(scene.view->noticesText(), nullptr);
    const TextLabel *failure = scene.view->failureLine();
    EXPECT_EQ(failure->text(), u"无法读取许可内容，请检查应用资源是否完整。"_s);
    EXPECT_EQ(failure->font().pixelSize(), 12);
    EXPECT_EQ(failure->textColor(), SystemColor::orange(ColorScheme::light));
    EXPECT_TRUE(failure->isVisible());

    // Repaired: shown again on the next opening.
    writeAll(file(), "Title\n\nRepaired");
    scene.click();
    scene.click();
    ASSERT_NE(scene.view->noticesText(), nullptr);
    EXPECT_EQ(scene.view->noticesText()->toPlainText(), u"Repaired"_s);
}

TEST_F(NoticesView, ShowsTheTextAsPlainSelectableText)
{
    writeAll(file(), "Title\n\n<b>bold</b> &amp; <a href=\"x\">link</a>\nline two");
    NoticesScene scene(file(), true);
    scene.click();
    QTextEdit *text = scene.view->noticesText();
    ASSERT_NE(text, nullptr);
    // Had the text been taken as HTML, the tags would be gone from it and &amp; would have become
    // a plain ampersand.
    EXPECT_EQ(text->toPlainText(), u"<b>bold</b> &amp; <a href=\"x\">link</a>\nline two"_s);
    EXPECT_FALSE(text->document()->firstBlock().charFormat().font().bold());
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    // As tall as its text: it never scrolls on its own.
    EXPECT_EQ(text->height(), text->heightForWidth(text->width()));
    // A maximum of 0 means that there is nothing to scroll, so the whole text fits.
    EXPECT_EQ(text->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(text->palette().color(QPalette::Text), NuvoraTheme::ink(ColorScheme::light, 0.78));
}

TEST_F(NoticesView, TheHeaderIsAButtonThatSaysWhetherItIsOpen)
{
    ViewAccessibility::install(); // as the program does at start
    writeAll(file(), "Title\n\nNotice");
    NoticesScene scene(file(), true);
    // The same interface is used through all the toggles below, so it has to report the present
    // state and not the one it was made in.
    QAccessibleInterface *header = QAccessible::queryAccessibleInterface(scene.view->header());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->role(), QAccessible::Button);
    EXPECT_EQ(header->text(QAccessible::Name), u"开源参考与许可"_s);
    EXPECT_EQ(header->text(QAccessible::Value), u"已收起"_s);
    EXPECT_TRUE(header->state().expandable);
    EXPECT_FALSE(header->state().expanded);

    scene.click();
    EXPECT_EQ(header->text(QAccessible::Value), u"已展开"_s);
    EXPECT_TRUE(header->state().expanded);

    // The press action a screen reader offers toggles it back.
    ASSERT_NE(header->actionInterface(), nullptr);
    // This path goes through no mouse event, so the toggle must not depend on one.
    header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(scene.view->isExpanded());
    EXPECT_EQ(header->text(QAccessible::Value), u"已收起"_s);
}

TEST_F(NoticesView, TheInkFollowsTheRoundedCornersOfTheSurface)
{
    writeAll(file(), "Title\n\nNotice");
    NoticesScene scene(file(), true);
    NuvoraDisclosureHeaderStyle *header = scene.view->header();
    // Points are in the header's own coordinates.
    const auto clickAt = [&](QPoint at) { QTest::mouseClick(header, Qt::LeftButton, {}, at); };
    const int bottom = header->height() - 2;
    // Closed: the header is the whole surface; all four corners are rounded, so a
    // click in a corner misses it.
    EXPECT_EQ(header->height(), scene.view->height());
    // At (1, 1) a click is 15 from the corner's centre both ways, about 21.2 in all and more than
    // 16, so it misses.
    EXPECT_EQ(header->radius(), 16);
    clickAt(QPoint(1, bottom));
    clickAt(QPoint(1, 1));
    EXPECT_FALSE(scene.view->isExpanded());

    scene.click();
    ASSERT_TRUE(scene.view->isExpanded());
    // The header's own radius drops to 0, yet the click at (1, 1) below must still miss. The
    // rounding at the top therefore cannot be taken from radius() alone.
    EXPECT_EQ(header->radius(), 0);
    EXPECT_GT(scene.view->height(), header->height());
    // Open: the top corners stay round, the bottom meets the body squarely.
    clickAt(QPoint(1, 1));
    EXPECT_TRUE(scene.view->isExpanded());
    clickAt(QPoint(1, header->height() - 2));
    // The same kind of corner that missed while closed is now a hit, so this click closes the
    // panel.
    EXPECT_FALSE(scene.view->isExpanded());
}

TEST_F(NoticesView, OpensWithAFadeAndATurnOfTheChevron)
{
    writeAll(file(), "Title\n\nNotice");
    // Declared before the scene, so it outlives the widgets it drives.
    test::ManualClock clock;
    NoticesScene scene(file());
    // The chevron is the last symbol in the header; the assertion guards that order.
    auto *chevron = scene.view->header()->findChildren<SymbolView *>().last();
    ASSERT_EQ(chevron->symbol(), Symbol::chevronDown);

    scene.click();
    // The body can be reached through the text only after an opening has created it.
    QWidget *body = scene.view->noticesText()->parentWidget();
    EXPECT_TRUE(body->isVisible());
    clock.step(100);
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(body->graphicsEffect());
    // Null if the body has no effect or one of another kind, so this also proves that a fade is
    // running.
    ASSERT_NE(fade, nullptr);
    EXPECT_GT(fade->opacity(), 0.1);
    EXPECT_LT(fade->opacity(), 0.9);
    // 18 and 162 are 0.1 and 0.9 of the half turn of 180, the same bounds as for the fade: both
    // are under way, neither is done.
    EXPECT_GT(chevron->rotation(), 18);
    EXPECT_LT(chevron->rotation(), 162);
    clock.settle();
    EXPECT_EQ(chevron->rotation(), 180);
    EXPECT_EQ(body->graphicsEffect(), nullptr); // at rest the text paints without an effect

    // Closing fades the body out, then takes it away.
    scene.click();
    clock.step(100);
    // Hiding the body at the click would cut the fade off, so it stays visible until the fade has
    // ended.
    EXPECT_TRUE(body->isVisible());
    clock.settle();
    EXPECT_FALSE(body->isVisible());
    EXPECT_EQ(chevron->rotation(), 0);
}

TEST_F(NoticesView, ReduceMotionOpensAndClosesAtOnce)
{
    writeAll(file(), "Title\n\nNotice");
    test::ManualClock clock;
    NoticesScene scene(file(), true);
    auto *chevron = scene.view->header()->findChildren<SymbolView *>().last();
    scene.click();
    // The clock is never stepped in this test: each state has to be final when the click returns.
    EXPECT_EQ(chevron->rotation(), 180);
    QWidget *body = scene.view->noticesText()->parentWidget();
    EXPECT_TRUE(body->isVisible());
    EXPECT_EQ(body->graphicsEffect(), nullptr);
    scene.click();
    EXPECT_EQ(chevron->rotation(), 0);
    EXPECT_FALSE(body->isVisible());
    EXPECT_FALSE(FrameTicker::instance().isTicking());
}


// The top `height` points of `widget`, for views too tall for one picture.
QImage grabTop(QWidget *widget, int height)
{
    // A widget shorter than `height` gives a shorter picture instead of blank rows below it.
    const QSize shown(widget->width(), std::min(height, widget->height()));
    // Two pixels per point: a widget 620 wide gives a picture 1240 pixels wide. The device pixel
    // ratio below keeps the painting in points.
    QImage image(shown * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    // The region limits the drawing to the top part, so a very tall widget never needs an image of
    // its full height.
    widget->render(&image, QPoint(), QRegion(QRect(QPoint(), shown)));
    return image;
}

TEST(OpenSourceNoticesRender, ClosedOpenAndHovered)
{
    test::ManualClock clock;
    // Scheme, hover and open state all go into the picture's name, so the eight pictures do not
    // overwrite one another.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const bool hovered : {false, true}) {
            // The header's hover ink follows the corners of the closed and the open panel.
            const QString suffix = (hovered ? u"hover-"_s : QString()) + test::RenderCanvas::suffix(scheme);
            test::RenderCanvas canvas(scheme);
            // Stands in for a pointer, so the hover ink shows without any mouse event.
            ControlContext::of(&canvas)->setHoverAll(hovered);
            auto *column = new QVBoxLayout(&canvas);
            column->setContentsMargins(30, 30, 30, 30);
            auto *view = new OpenSourceNoticesView;
            column->addWidget(view);
            column->addStretch();
            canvas.resize(620, 200);
            canvas.show();
            // Runs the animations to their end, so that the picture does not depend on timing.
            clock.settle();
            test::saveRender(u"notices-closed-"_s + suffix, test::grabWidget(&canvas));

            view->setExpanded(true);
            clock.settle();
            // The open text needs far more than 200, so the canvas grows to the height its layout
            // asks for at this width.
            canvas.resize(620, canvas.heightForWidth(620));
            // Lets the new size reach the layout before the picture is taken.
            QCoreApplication::processEvents();
            // The top of the open panel: the whole text would be a very tall picture.
            test::saveRender(u"notices-open-"_s + suffix, grabTop(&canvas, hovered ? 260 : 900));
        }
    }
}

} // namespace
} // namespace nuvora
