// The staggered entrance of the panel's sections.
#include "views/NuvoraPanelEntry.h"

#include "kit/AnimatedValue.h"
#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/UiBus.h"
#include "support/widgets/RenderOutput.h"

#include <QCoreApplication>
#include <QGraphicsEffect>
#include <QPainter>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using test::ManualClock;

TEST(NuvoraPanelEntry, StaggersByIndex)
{
    EXPECT_DOUBLE_EQ(NuvoraPanelEntry::delay(0), 0);
    EXPECT_DOUBLE_EQ(NuvoraPanelEntry::delay(1), 0.045);
    EXPECT_NEAR(NuvoraPanelEntry::delay(5), 0.225, 1e-12);
}

// A window with two sections, index 0 and 5.
struct Panel {
    explicit Panel(bool reduceMotion = false)
    {
        ControlContext::of(&window)->setReduceMotion(reduceMotion);
        window.resize(200, 200);
        first = new QWidget(&window);
        first->setGeometry(0, 0, 200, 40);
        fifth = new QWidget(&window);
        fifth->setGeometry(0, 100, 200, 40);
        firstEntry = new NuvoraPanelEntry(first, 0, bus);
        fifthEntry = new NuvoraPanelEntry(fifth, 5, bus);
    }
    UiBus bus;
    QWidget window;
    QWidget *first;
    QWidget *fifth;
    NuvoraPanelEntry *firstEntry;
    NuvoraPanelEntry *fifthEntry;
};

TEST(NuvoraPanelEntry, FadesAndLiftsEachSectionInOnShowAndOnEveryOpening)
{
    ManualClock clock;
    Panel panel;
    EXPECT_EQ(panel.firstEntry->opacity(), 0);
    EXPECT_EQ(panel.firstEntry->offset(), NuvoraPanelEntry::lift);

    panel.window.show();
    EXPECT_FALSE(panel.firstEntry->visible()); // the hidden state is drawn first
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(panel.firstEntry->visible());
    clock.step(200);
    EXPECT_GT(panel.firstEntry->opacity(), 0.5);
    EXPECT_LT(panel.firstEntry->offset(), NuvoraPanelEntry::lift / 2);
    EXPECT_EQ(panel.fifthEntry->opacity(), 0); // still waiting its 0.225 s
    EXPECT_EQ(panel.fifthEntry->offset(), NuvoraPanelEntry::lift);
    clock.step(40);
    EXPECT_GT(panel.fifthEntry->opacity(), 0);
    clock.settle();
    for (NuvoraPanelEntry *entry : {panel.firstEntry, panel.fifthEntry}) {
        EXPECT_EQ(entry->opacity(), 1);
        EXPECT_EQ(entry->offset(), 0);
        // In place, the sections are painted directly again.
        EXPECT_FALSE(static_cast<QWidget *>(entry->parent())->graphicsEffect()->isEnabled());
    }

    // Opening the panel hides every section at once and brings them back.
    panel.bus.postPanelOpened();
    EXPECT_EQ(panel.firstEntry->opacity(), 0);
    EXPECT_EQ(panel.fifthEntry->opacity(), 0);
    EXPECT_TRUE(panel.first->graphicsEffect()->isEnabled());
    clock.settle();
    EXPECT_EQ(panel.fifthEntry->opacity(), 1);
    EXPECT_FALSE(panel.fifth->graphicsEffect()->isEnabled());
}

// A section of solid red.
class Red final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Qt::red); }
};

TEST(NuvoraPanelEntry, DrawsTheSectionFadedAndLoweredWithoutMovingIt)
{
    ManualClock clock;
    QWidget window;
    window.resize(200, 200);
    auto *section = new Red(&window);
    section->setGeometry(0, 50, 200, 40);
    UiBus bus;
    auto *entry = new NuvoraPanelEntry(section, 0, bus);
    window.show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(test::pixelAt(test::grabWidget(&window), {100, 70}).alpha(), 0);

    clock.step(60);
    ASSERT_GT(entry->offset(), 1.5);
    ASSERT_LT(entry->opacity(), 0.9);
    const QImage moving = test::grabWidget(&window);
    EXPECT_EQ(test::pixelAt(moving, {100, 50.5}).alpha(), 0); // lowered: its top edge is empty
    const QColor middle = test::pixelAt(moving, {100, 70});
    EXPECT_EQ(middle.red(), 255);
    EXPECT_NEAR(middle.alphaF(), entry->opacity(), 0.02);
    EXPECT_EQ(section->geometry(), QRect(0, 50, 200, 40)); // its place in the layout stays

    clock.settle();
    EXPECT_EQ(test::pixelAt(test::grabWidget(&window), {100, 50.5}), QColor(Qt::red));
}

// A view that counts its paintings: blue, filled green from the left as far as its
// kit animation stands.
class Counted final : public QWidget {
public:
    explicit Counted(QWidget *parent) : QWidget(parent), fill(new AnimatedValue(this, 0))
    {
        connect(fill, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    }
    int paints = 0;
    AnimatedValue *fill;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter painter(this);
        painter.fillRect(rect(), Qt::blue);
        painter.fillRect(QRectF(0, 0, width() * fill->value(), height()), Qt::green);
    }
};

// Each frame of the entrance blends one picture of the section; only a view that
// moves inside it meanwhile is painted again, and the picture shows where it stands.
TEST(NuvoraPanelEntry, DrawsAMovingSectionFromOnePicturePaintingAgainOnlyWhatMovesInIt)
{
    ManualClock clock;
    QWidget window;
    window.resize(200, 200);
    auto *section = new QWidget(&window);
    section->setGeometry(0, 50, 200, 40);
    auto *still = new Counted(section);
    still->setGeometry(0, 0, 100, 40);
    auto *bar = new Counted(section);
    bar->setGeometry(100, 0, 100, 40);
    UiBus bus;
    auto *entry = new NuvoraPanelEntry(section, 0, bus);
    window.show();
    QCoreApplication::sendPostedEvents();
    bar->fill->animateTo(1, 1.0, QEasingCurve(QEasingCurve::Linear));

    // Frames as the window's backing store draws them.
    for (int frame = 0; frame < 10; ++frame) {
        clock.step(16);
        test::grabWidget(&window);
    }
    ASSERT_GT(entry->opacity(), 0);
    ASSERT_LT(entry->opacity(), 1);
    EXPECT_EQ(still->paints, 1);
    EXPECT_GE(bar->paints, 9);
    const QImage frame = test::grabWidget(&window);
    const qreal filledTo = 100 + 100 * bar->fill->value();
    const qreal y = 50 + entry->offset() + 20;
    EXPECT_GT(test::pixelAt(frame, {filledTo - 3, y}).green(), 0);
    EXPECT_EQ(test::pixelAt(frame, {filledTo + 3, y}).green(), 0);
    EXPECT_GT(test::pixelAt(frame, {filledTo + 3, y}).blue(), 0);
    EXPECT_EQ(still->paints, 1);

    // A change the animations do not show takes the picture again.
    entry->refresh();
    test::grabWidget(&window);
    EXPECT_EQ(still->paints, 2);

    // At rest the section paints itself on every frame again.
    clock.settle();
    test::grabWidget(&window);
    test::grabWidget(&window);
    EXPECT_EQ(still->paints, 4);
}

TEST(NuvoraPanelEntry, ReduceMotionShowsSectionsAtOnceInPlace)
{
    ManualClock clock;
    Panel panel(true);
    panel.window.show();
    EXPECT_TRUE(panel.fifthEntry->visible());
    EXPECT_EQ(panel.fifthEntry->opacity(), 1);
    EXPECT_EQ(panel.fifthEntry->offset(), 0);
    panel.bus.postPanelOpened();
    EXPECT_EQ(panel.firstEntry->opacity(), 1);
    EXPECT_FALSE(FrameTicker::instance().isTicking());
}

} // namespace
} // namespace nuvora
