// The quota row's bar, figure and accessibility, and the reset header's lines and
// minute tick.
#include "panel/QuotaResetHeader.h"
#include "panel/QuotaRow.h"

#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/PlainText.h"
#include "kit/UiBus.h"
#include "support/FakeClock.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QGridLayout>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::ManualClock;

// Drives real quota rows and reset headers and reads back their bar fraction, accessible texts and
// layout. This helper makes the readings, from the share used, while rows show what is left.
// ManualClock moves the animation frames; FakeClock gives the header its time of day. A row's bar
// starts filling one event-loop turn after it is shown or the panel opens, so tests deliver posted
// events before they step the clock. A header takes a new time from tick() or from being shown
// again.
QuotaWindow window(double used, const QString &title = u"5小时额度"_s)
{
    return {.id = title, .title = title, .usedPercent = used};
}

// A shown window holding one row, with its own reduce-motion switch.
struct RowHost {
    explicit RowHost(const QuotaWindow &shown, bool reduceMotion = false, bool expanded = false)
    {
        // Comes before the row is created, because with reduced motion the bar has to stand at its
        // value even before the first show.
        ControlContext::of(&host)->setReduceMotion(reduceMotion);
        row = new QuotaRow(shown, expanded, bus, &host);
        row->resize(160, row->sizeHint().height());
        host.resize(200, 100);
    }
    void show()
    {
        host.show();
        QCoreApplication::sendPostedEvents(); // the fill starts one turn later
    }
    // Declared before the window so that it is destroyed after it: the row, a child of the window,
    // was given this bus.
    UiBus bus;
    QWidget host;
    QuotaRow *row;
};

TEST(QuotaRow, FillsItsBarWhenShownAndAgainOnEveryPanelOpening)
{
    ManualClock clock;
    RowHost host(window(25)); // 75 left
    EXPECT_FALSE(host.row->revealed());
    EXPECT_EQ(host.row->barFraction(), 0);

    host.show();
    EXPECT_TRUE(host.row->revealed());
    // Part of the way through the fill, so the bar must have moved well off 0 without having
    // reached 0.75.
    clock.step(260);
    EXPECT_GT(host.row->barFraction(), 0.3); // along the fast-starting curve
    EXPECT_LT(host.row->barFraction(), 0.75);
    clock.settle();
    EXPECT_DOUBLE_EQ(host.row->barFraction(), 0.75);

    // Opening the panel empties the bar at once; it fills again from the next turn.
    host.bus.postPanelOpened();
    EXPECT_FALSE(host.row->revealed());
    EXPECT_EQ(host.row->barFraction(), 0);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(host.row->revealed());
    clock.settle();
    EXPECT_DOUBLE_EQ(host.row->barFraction(), 0.75);
}

TEST(QuotaRow, ReduceMotionKeepsTheBarFullThroughout)
{
    ManualClock clock;
    RowHost host(window(60), true);
    EXPECT_DOUBLE_EQ(host.row->barFraction(), 0.4); // even before it is shown
    host.show();
    // With motion this would empty the bar; here the value has to hold through the opening.
    host.bus.postPanelOpened();
    EXPECT_DOUBLE_EQ(host.row->barFraction(), 0.4);

    // 90 used leaves 10, and the bar jumps to 0.1 without a single frame being stepped.
    host.row->setWindow(window(90));
    EXPECT_DOUBLE_EQ(host.row->barFraction(), 0.1);
    EXPECT_FALSE(FrameTicker::instance().isTicking());
}

TEST(QuotaRow, ANewReadingMovesTheBarAndNeverLeavesTheTrack)
{
    ManualClock clock;
    RowHost host(window(50));
    host.show();
    clock.settle();

    host.row->setWindow(window(90));
    clock.step(100);
    // The bar travels from its old value of 0.5 to 0.1 and does not start over from empty, so
    // mid-way it lies strictly between the two.
    const qreal moving = host.row->barFraction();
    EXPECT_LT(moving, 0.5);
    EXPECT_GT(moving, 0.1);
    clock.settle();
    EXPECT_DOUBLE_EQ(host.row->barFraction(), 0.1);

    // Out-of-range readings are held to the track.
    for (const double used : {-40.0, 250.0}) {
        // -40 used would leave 140 and 250 would leave -150; they are held to a full and an empty
        // bar. Checking each of the 40 frames also catches a curve that overshoots on the way.
        host.row->setWindow(window(used));
        for (int frame = 0; frame < 40; ++frame) {
            clock.step();
            EXPECT_GE(host.row->barFraction(), 0);
            EXPECT_LE(host.row->barFraction(), 1);
        }
    }
}

TEST(QuotaRow, IsOneAccessibleElementWithItsWarning)
{
    UiBus bus;
    // 87.5 is left and halves round up, so the name says 88.
    QuotaRow normal(window(12.5), false, bus);
    EXPECT_EQ(normal.accessibleName(), u"5小时额度 · 剩余 88%"_s);
    QuotaRow low(window(90), false, bus);
    EXPECT_EQ(low.accessibleName(), u"5小时额度 · 剩余 10%，额度较低"_s);
    // The name follows the new reading, and the warning goes away with it.
    low.setWindow(window(20));
    EXPECT_EQ(low.accessibleName(), u"5小时额度 · 剩余 80%"_s);
}

TEST(QuotaRow, AnExpandedRowPutsItsTitleOnTheFigureLine)
{
    UiBus bus;
    QuotaRow compact(window(10), false, bus);
    QuotaRow expanded(window(10), true, bus);
    // The title line above the figure: one line of 11-point text and the spacing.
    EXPECT_GT(compact.sizeHint().height(), expanded.sizeHint().height() + 11);
    // Switching back must restore the compact layout fully, so both size hints agree.
    expanded.setExpanded(false);
    EXPECT_EQ(expanded.sizeHint(), compact.sizeHint());
}

// A header in a shown window over a clock that the test moves.
struct HeaderHost {
    explicit HeaderHost(const QList<QuotaWindow> &windows)
    {
        // The header is given the clock declared above the window, which therefore outlives it.
        header = new QuotaResetHeader(clock, windows, &host);
        host.resize(330, 80);
    }
    QString line(int index) const
    {
        // Direct children are the lines, in the order the header created them. The index must
        // exist, since at() does not check it in release builds.
        return header->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).at(index)->accessibleName();
    }
    test::FakeClock clock;
    QWidget host;
    QuotaResetHeader *header;
};

TEST(QuotaResetHeader, CountsDownFromItsMinuteTickWhileVisible)
{
    QuotaWindow soon = window(10);
    // Starts empty because the reset time has to be taken from the host's own clock, which does
    // not exist until now.
    HeaderHost host({});
    // 125 s is a little over 2 minutes and counts as 3, as countdowns round up.
    soon.resetsAt = host.clock.now() + 125;
    host.header->setWindows({soon});
    EXPECT_FALSE(host.header->isTicking());

    host.host.show();
    EXPECT_TRUE(host.header->isTicking());
    EXPECT_EQ(host.line(0), u"5小时 · 3分钟后恢复"_s);

    // Between ticks the lines stay on the tick's time.
    host.clock.advance(90);
    host.host.update();
    EXPECT_EQ(host.line(0), u"5小时 · 3分钟后恢复"_s);
    // 125 - 90 leaves 35 s, which reads as 1 minute. The next 60 s put the reset 25 s in the past,
    // and the countdown gives way to the waiting text.
    host.header->tick();
    EXPECT_EQ(host.line(0), u"5小时 · 1分钟后恢复"_s);
    host.clock.advance(60);
    host.header->tick();
    EXPECT_EQ(host.line(0), u"5小时 · 等待刷新"_s);

    // The tick stops with the panel and reads the clock again when it shows.
    host.host.hide();
    EXPECT_FALSE(host.header->isTicking());
    // Changed while hidden, so the line proves that showing alone is enough to bring the time up
    // to date. 3600 s is 60 minutes, written as 1 hour 0 minutes.
    soon.resetsAt = host.clock.now() + 3600;
    host.header->setWindows({soon});
    host.host.show();
    EXPECT_EQ(host.line(0), u"5小时 · 1小时 0分钟后恢复"_s);
}

TEST(QuotaResetHeader, ScreenReadersHearTheLineAndItsPlainHelpText)
{
    QuotaWindow timed = window(10, u"5 小时额度"_s);
    HeaderHost host({});
    timed.resetsAt = host.clock.now() + 125;
    host.header->setWindows({timed, window(20, u"<i>每周</i>额度"_s)});
    host.host.show();
    const QWidgetList lines = host.header->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    // Stops the test here if a line is missing, because the next statements index the list.
    ASSERT_EQ(lines.size(), 2);
    QAccessibleInterface *first = QAccessible::queryAccessibleInterface(lines.at(0));
    QAccessibleInterface *second = QAccessible::queryAccessibleInterface(lines.at(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(QAccessible::Name), u"5 小时 · 3分钟后恢复"_s);
    const QString description = first->text(QAccessible::Description);
    EXPECT_TRUE(description.startsWith(u"5 小时额度恢复时间："_s)) << description.toStdString();
    // The description is plain text for a screen reader, so it must not carry the markup of a
    // tooltip. The second title holds tags of its own, which are kept as literal characters.
    EXPECT_FALSE(description.contains(u'<')) << description.toStdString();
    EXPECT_EQ(second->text(QAccessible::Description), u"<i>每周</i>额度：平台未提供恢复时间"_s);
}

TEST(QuotaResetHeader, UsesOneColumnForOneWindowAndTwoOtherwise)
{
    HeaderHost host({window(1, u"a"_s)});
    // Counts the columns that have stretch rather than using columnCount(), since a QGridLayout
    // does not shrink that number when items are removed.
    const auto columns = [&] {
        auto *grid = static_cast<QGridLayout *>(host.header->layout());
        int used = 0;
        for (int column = 0; column < grid->columnCount(); ++column)
            used += grid->columnStretch(column) > 0;
        return used;
    };
    EXPECT_EQ(columns(), 1);
    host.header->setWindows({window(1, u"a"_s), window(2, u"b"_s), window(3, u"c"_s)});
    EXPECT_EQ(columns(), 2);
    auto *grid = static_cast<QGridLayout *>(host.header->layout());
    // Three windows in two columns need a second row, and the third stands at its left.
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->itemAtPosition(1, 0)->widget()->accessibleName(), u"c · 时间未提供"_s);
    host.header->setWindows({});
    // The old lines have to be gone at once, not after a later turn of the event loop, or index 0
    // below could find a stale one.
    EXPECT_EQ(host.header->findChildren<QWidget *>().size(), 0);
    // A line's help text keeps the full title and is plain text.
    host.header->setWindows({window(1, u"<b>5小时额度</b>"_s)});
    EXPECT_EQ(host.header->findChildren<QWidget *>().at(0)->toolTip(),
              PlainText::toolTip(u"<b>5小时额度</b>：平台未提供恢复时间"_s));
}

} // namespace
} // namespace nuvora
