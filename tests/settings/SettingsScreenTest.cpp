// The settings window's content: which page and sidebar button a selection shows, the
// colour scheme, the notices under the page, the removal alert and the presentation of
// the transfer sheet.
#include "settings/SettingsScreen.h"

#include "core/TransferMerger.h"
#include "kit/Alert.h"
#include "kit/ControlContext.h"
#include "kit/DestructiveButton.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraTheme.h"
#include "kit/SystemLook.h"
#include "settings/SettingsAboutPage.h"
#include "settings/SettingsAccountsPage.h"
#include "settings/SettingsGeneralPage.h"
#include "settings/SettingsNotice.h"
#include "settings/SettingsSideButton.h"
#include "settings/SettingsSidebar.h"
#include "store/TransferSession.h"
#include "support/CaseName.h"
#include "support/FakeLoginFlow.h"
#include "support/widgets/RenderOutput.h"
#include "views/OpenSourceNoticesView.h"
#include "views/StoreSchemeSource.h"

#include "SettingsFixture.h"

#include <QDBusConnection>
#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::SettingsFixture;

// ---- Pages and sidebar ----

struct PageCase {
    std::string name;
    SettingsPage selection;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. A failure then prints the case's name instead of its raw bytes.
void PrintTo(const PageCase &c, std::ostream *os) { *os << c.name; }

class SettingsPages : public SettingsFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(SettingsPages, SelectionChoosesThePageAndTheSelectedButton)
{
    const PageCase &c = GetParam();
    // show() takes the store over and leaves it reachable as the fixture's `store`, which the
    // tests drive from here on; the screen has to follow by itself.
    SettingsScreen &shown = show(makeStore());
    const std::map<SettingsPage, QWidget *> pages{{SettingsPage::accounts, shown.accountsPage()},
                                                  {SettingsPage::general, shown.generalPage()},
                                                  {SettingsPage::about, shown.aboutPage()}};
    // From another page, so every case is a switch.
    store->setSelection(c.selection == SettingsPage::general ? SettingsPage::about : SettingsPage::general);
    store->setSelection(c.selection);

    EXPECT_EQ(shown.currentPage(), pages.at(c.selection));
    for (const auto &[page, widget] : pages)
        EXPECT_EQ(widget->isVisible(), page == c.selection) << int(page);
    // Goes through all the buttons, so the one selected before must also have dropped its selected
    // state and its primary tone.
    for (const SettingsSideButton *button : shown.sidebar()->buttons()) {
        const bool selected = button->page() == c.selection;
        EXPECT_EQ(button->isSelected(), selected) << int(button->page());
        EXPECT_EQ(button->tone(), selected ? NuvoraControlTone::primary : NuvoraControlTone::surface);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Selections, SettingsPages,
    ::testing::Values(PageCase{"Accounts", SettingsPage::accounts}, PageCase{"General", SettingsPage::general},
                      PageCase{"About", SettingsPage::about}),
    test::CaseName());

TEST_F(SettingsFixture, ASideButtonSelectsItsPageAtOnce)
{
    SettingsScreen &shown = show(makeStore());
    // The click proves something only if another page was selected before it.
    ASSERT_EQ(store->selection(), SettingsPage::accounts);
    SettingsSideButton *general = shown.sidebar()->button(SettingsPage::general);
    EXPECT_EQ(general->accessibleName(), u"通用"_s);

    QTest::mouseClick(general, Qt::LeftButton, {}, general->rect().center());
    EXPECT_EQ(store->selection(), SettingsPage::general);
    EXPECT_TRUE(shown.generalPage()->isVisible());
    EXPECT_FALSE(shown.accountsPage()->isVisible());
}

TEST_F(SettingsFixture, SelectingFadesTheLooksOverUnlessMotionIsReduced)
{
    // Holds the animation frames until settle() is called, which lets the test look at a fade
    // before it has ended. It has to exist before the selection changes.
    test::ManualClock frames;
    SettingsScreen &shown = show(makeStore());
    SettingsSideButton *general = shown.sidebar()->button(SettingsPage::general);
    SettingsSideButton *accounts = shown.sidebar()->button(SettingsPage::accounts);

    store->setSelection(SettingsPage::general);
    // The blend is the progress towards a button's present look, not how selected it is. So it
    // falls below 1 on both the button gaining the selection and the one losing it, and both head
    // back to 1.
    EXPECT_LT(general->selectionBlend(), 1);
    EXPECT_LT(accounts->selectionBlend(), 1);
    frames.settle();
    EXPECT_EQ(general->selectionBlend(), 1);

    ControlContext::of(&shown)->setReduceMotion(true);
    store->setSelection(SettingsPage::about);
    // `general` has just lost the selection, yet reads 1: with reduced motion the new look is
    // complete at once, without any settle().
    EXPECT_EQ(general->selectionBlend(), 1);
    EXPECT_EQ(shown.sidebar()->button(SettingsPage::about)->selectionBlend(), 1);
    EXPECT_TRUE(shown.sidebar()->button(SettingsPage::about)->isSelected());
}

TEST_F(SettingsFixture, HoverNamesThePageUnderThePointer)
{
    SettingsScreen &shown = show(makeStore());
    SettingsSideButton *about = shown.sidebar()->button(SettingsPage::about);
    test::hoverEnter(about, about->rect().center());
    EXPECT_EQ(shown.hoveredSidebar(), SettingsPage::about);
    test::hoverLeave(about);
    // Leaving clears the value to nullopt; it does not fall back to the selected page.
    EXPECT_EQ(shown.hoveredSidebar(), std::nullopt);
}

TEST_F(SettingsFixture, ContentNeedsAtLeastItsMinimumSize)
{
    SettingsScreen &shown = show(makeStore());
    EXPECT_EQ(shown.minimumSize(), QSize(720, 580));
    EXPECT_EQ(shown.sidebar()->width(), 178);
}

TEST_F(SettingsFixture, TheDetailColumnScrollsDownButNeverSideways)
{
    SettingsScreen &shown = show(makeStore());
    // At the smallest size the window allows, where the column is most likely to run out of width.
    shown.resize(SettingsScreen::minimumContentSize);
    store->setSelection(SettingsPage::about);
    QApplication::processEvents();
    QScrollArea *detail = shown.detail();
    EXPECT_EQ(detail->widget()->width(), detail->viewport()->width());
    // The scroll bar's maximum is how far the content exceeds the viewport, so it serves as a
    // measure of the content's height before the notices open.
    const int closed = detail->verticalScrollBar()->maximum();

    shown.aboutPage()->notices()->setExpanded(true);
    // Lets the posted layout requests run; until then the scroll range is still that of the closed
    // view.
    QApplication::processEvents();
    EXPECT_GT(detail->verticalScrollBar()->maximum(), closed);
    EXPECT_EQ(detail->widget()->width(), detail->viewport()->width());
}

TEST_F(SettingsFixture, OnlyTheDemoStoreShowsTheDemoLine)
{
    EXPECT_FALSE(show(makeStore()).demoLabel()->isVisible());
    // Drops the first screen before the fixture shows another one on a new store.
    screen.reset();
    EXPECT_TRUE(show(makeStore(true, true)).demoLabel()->isVisible());
}

// ---- Colour scheme ----

struct SchemeCase {
    std::string name;
    Appearance appearance;
    // Decides the outcome only in the cases with Appearance::system.
    bool desktopDark;
    ColorScheme expected;
};
void PrintTo(const SchemeCase &c, std::ostream *os) { *os << c.name; }

class SettingsScheme : public SettingsFixture, public ::testing::WithParamInterface<SchemeCase> {};

TEST_P(SettingsScheme, FollowsTheAppearanceLive)
{
    const SchemeCase &c = GetParam();
    setDesktopDark(c.desktopDark);
    SettingsScreen &shown = show(makeStore());
    // The desktop's look, which the application hands to the roots of its windows.
    SystemLook look(QDBusConnection(u"not-connected"_s));
    // Ties the screen's scheme to both the store's appearance and the desktop's look. The look is
    // given a bus connection that was never opened, so the session running the tests cannot feed
    // it over D-Bus.
    StoreSchemeSource::installRoot(&shown, *store, &look);
    // Starting from the opposite forced scheme, so the change is seen live.
    setAppearance(c.expected == ColorScheme::dark ? Appearance::light : Appearance::dark);
    // Guards the set-up: without a differing start, the later checks could pass though nothing had
    // changed.
    ASSERT_NE(ControlContext::colorScheme(shown.generalPage()), c.expected);

    setAppearance(c.appearance);
    EXPECT_EQ(ControlContext::colorScheme(&shown), c.expected);
    // Asked of a page inside the window, to show that a descendant gets the scheme set at the
    // root.
    EXPECT_EQ(ControlContext::colorScheme(shown.generalPage()), c.expected);
    // Drawn so: the sidebar on the surface, the detail column on the canvas.
    const QImage picture = test::grabWidget(&shown);
    // The sidebar is 178 wide, so x 90 falls in it and x 500 in the detail column.
    EXPECT_TRUE(test::near(test::pixelAt(picture, {90, 450}), NuvoraTheme::surface(c.expected)));
    EXPECT_TRUE(test::near(test::pixelAt(picture, {500, 400}), NuvoraTheme::canvas(c.expected)));
}

// The two forced appearances are each paired with the opposite desktop, so a screen that followed
// the desktop would fail them. The two system cases expect the desktop's own scheme.
INSTANTIATE_TEST_SUITE_P(
    Appearances, SettingsScheme,
    ::testing::Values(SchemeCase{"DarkOnLightDesktop", Appearance::dark, false, ColorScheme::dark},
                      SchemeCase{"LightOnDarkDesktop", Appearance::light, true, ColorScheme::light},
                      SchemeCase{"SystemDark", Appearance::system, true, ColorScheme::dark},
                      SchemeCase{"SystemLight", Appearance::system, false, ColorScheme::light}),
    test::CaseName());

// ---- Notices ----

struct NoticeCase {
    std::string name;
    bool storageError;
    std::optional<QString> message;
};
void PrintTo(const NoticeCase &c, std::ostream *os) { *os << c.name; }

class SettingsNotices : public SettingsFixture, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(SettingsNotices, WarningThenMessageBelowThePage)
{
    const NoticeCase &c = GetParam();
    // The file must be in place before makeStore(), since the store reports the error from what it
    // reads there.
    if (c.storageError)
        seed(u"accounts.json"_s, "not json");
    SettingsScreen &shown = show(makeStore());
    store->setSelection(SettingsPage::general);
    store->setMessage(c.message);
    QApplication::processEvents();

    // Both notices exist in all four cases and are merely hidden when they have nothing to say, so
    // their symbols can be checked even then.
    SettingsNotice *warning = shown.storageNotice();
    SettingsNotice *info = shown.messageNotice();
    EXPECT_EQ(warning->isVisible(), c.storageError);
    EXPECT_EQ(info->isVisible(), c.message.has_value());
    EXPECT_EQ(warning->symbol(), Symbol::exclamationmarkTriangle);
    EXPECT_EQ(info->symbol(), Symbol::infoCircle);
    const int pageBottom = shown.generalPage()->geometry().bottom();
    if (c.storageError) {
        EXPECT_EQ(warning->text(), *store->storageError());
        EXPECT_GT(warning->geometry().top(), pageBottom);
    }
    if (c.message) {
        EXPECT_EQ(info->text(), *c.message);
        // With both shown the message sits below the warning; alone it follows the page directly,
        // without a gap kept for the warning.
        EXPECT_GT(info->geometry().top(), c.storageError ? warning->geometry().bottom() : pageBottom);
    }

    // Both go when the store clears its texts (the warning never clears).
    store->setMessage(std::nullopt);
    EXPECT_FALSE(info->isVisible());
}

// Whether all of `notice` shows in the detail column, clear of its bottom fade.
bool inSight(const SettingsScreen &shown, const SettingsNotice *notice)
{
    // Mapping to the viewport takes the present scroll position into account, so the result
    // changes as the column moves.
    const QWidget *viewport = shown.detail()->viewport();
    const QRect placed(notice->mapTo(viewport, QPoint()), notice->size());
    // The 22 rows at the bottom do not count as seen. In a viewport 400 high the notice's last row
    // may be 377 at most, as 377 < 378. A notice taller than what remains can never pass.
    return placed.top() >= 0 && placed.bottom() < viewport->height() - 22;
}

// A long accounts page in the window's first size puts the notices below the fold.
TEST_F(SettingsFixture, ANoticeThatAppearsOrIsSetAgainIsScrolledIntoSight)
{
    SettingsScreen &shown = show(storeWithAccounts(4));
    QApplication::processEvents();
    QScrollBar *scroll = shown.detail()->verticalScrollBar();
    // Starts at the top, so reaching the notice later needs real scrolling.
    ASSERT_EQ(scroll->value(), 0);
    SettingsNotice *info = shown.messageNotice();

    store->setMessage(u"无法打开系统登录窗口，请重试。"_s);
    // Measured in the scrolled widget's own coordinates, which scrolling does not change. A y
    // beyond the viewport's height means the notice starts below what shows at scroll position 0.
    EXPECT_GT(info->mapTo(shown.detail()->widget(), QPoint()).y(), shown.detail()->viewport()->height());
    // The scrolling may take several frames, so this keeps handling events until the notice is in
    // sight, and fails after 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return inSight(shown, info); }, 10000));

    // Read, scrolled away from, then the same failure again; then another text.
    scroll->setValue(0);
    // The text equals the one already set, so the store must announce it again and the screen must
    // scroll again. If an equal text were ignored, the column would stay at 0 and the wait would
    // run out.
    store->setMessage(u"无法打开系统登录窗口，请重试。"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inSight(shown, info); }, 10000));
    scroll->setValue(0);
    store->setMessage(u"登录已取消。"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inSight(shown, info); }, 10000));

    // Gone, nothing moves; one that comes while the window is closed shows when it opens.
    scroll->setValue(0);
    store->setMessage(std::nullopt);
    QApplication::processEvents();
    // Hiding the notice must not start a scroll of its own.
    EXPECT_EQ(scroll->value(), 0);
    shown.hide();
    // Set while the screen is hidden, so the scrolling has to happen once it is shown again.
    store->setMessage(u"合并完成：新增 1 个，重复跳过 0 个；原有 4 个账号未改动。"_s);
    shown.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return inSight(shown, info); }, 10000));
}

// An unreadable account file disables the page; the window opens on the reason.
TEST_F(SettingsFixture, TheWarningAboutTheAccountFileIsInSightWhenTheWindowOpens)
{
    seed(u"accounts.json"_s, "not json");
    auto made = makeStore();
    // Set before any screen exists, so both notices are there from the start. The one waited for
    // is the warning, the upper of the two.
    made->setMessage(u"登录已取消。"_s);
    SettingsScreen &shown = show(std::move(made));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inSight(shown, shown.storageNotice()); }, 10000));
    EXPECT_GT(shown.detail()->verticalScrollBar()->value(), 0);
}

// Covers each combination of warning and message. The tagged text must come back from text()
// unchanged.
INSTANTIATE_TEST_SUITE_P(Notices, SettingsNotices,
                         ::testing::Values(NoticeCase{"None", false, std::nullopt},
                                           NoticeCase{"StorageOnly", true, std::nullopt},
                                           NoticeCase{"MessageOnly", false, u"<b>已保存</b>"_s},
                                           NoticeCase{"Both", true, u"登录已取消。"_s}),
                         test::CaseName());

// ---- Removal ----

enum class Answer { cancel, escape, close, returnKey, returnOnAction, spaceOnAction, confirm };

struct RemovalCase {
    std::string name;
    Answer answer;
    // How many secrets are removed and also how many accounts go: 2 accounts with 1 removal leave
    // 2 - 1 = 1.
    int removals;
};
void PrintTo(const RemovalCase &c, std::ostream *os) { *os << c.name; }

class SettingsRemoval : public SettingsFixture, public ::testing::WithParamInterface<RemovalCase> {
protected:
    // Counts the remove operations among the calls the in-memory secret backend recorded. Other
    // operations, such as those made while the accounts were set up, do not disturb the count.
    int removeCalls() const
    {
        return int(std::count_if(secrets.calls.begin(), secrets.calls.end(), [](const auto &call) {
            return call.first == test::MemorySecretBackend::Operation::remove;
        }));
    }
};

TEST_P(SettingsRemoval, OnlyTheDestructiveActionRemoves)
{
    const RemovalCase &c = GetParam();
    SettingsScreen &shown = show(storeWithAccounts(2));
    // Kept as a copy, because the account list changes once a removal is confirmed.
    const QUuid id = store->accounts().first().id;

    shown.requestRemoval(id);
    Alert *alert = shown.removalAlert();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(shown.removing());
    EXPECT_EQ(shown.removing()->id, id);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->parentWidget(), &shown);
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    EXPECT_EQ(alert->title(), u"移除这个账号？"_s);
    EXPECT_EQ(alert->message(), u"将删除 Nuvora 保存的这个账号及其登录凭据，不会注销平台上的账号。"_s);
    EXPECT_EQ(alert->cancelButton()->text(), u"取消"_s);
    EXPECT_EQ(alert->actionButton()->text(), u"移除"_s);
    EXPECT_TRUE(alert->cancelButton()->isPrimary());
    // Keyboard focus and key events depend on the alert being the active window, so nothing below
    // is meaningful without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(alert));
    // Cancel has the focus from the start, so pressing Return straight away does no harm.
    EXPECT_EQ(alert->focusWidget(), alert->cancelButton());

    switch (c.answer) {
    case Answer::cancel:
        alert->cancelButton()->click();
        break;
    case Answer::escape:
        test::keyThroughWindow(alert, Qt::Key_Escape);
        break;
    case Answer::close:
        alert->close();
        break;
    case Answer::returnKey:
        test::keyThroughWindow(alert, Qt::Key_Return);
        break;
    case Answer::returnOnAction:
        // Moves the focus to the destructive button to show that Return still cancels there: this
        // case expects 0 removals.
        alert->actionButton()->setFocus(Qt::TabFocusReason);
        test::keyThroughWindow(alert, Qt::Key_Return);
        break;
    case Answer::spaceOnAction:
        // Tab goes from Cancel to the destructive button. Space presses the button that has the
        // focus, so this path does remove.
        test::keyThroughWindow(alert, Qt::Key_Tab);
        ASSERT_EQ(alert->focusWidget(), alert->actionButton());
        test::keyThroughWindow(alert, Qt::Key_Space);
        break;
    case Answer::confirm:
        alert->actionButton()->click();
        break;
    }

    EXPECT_EQ(removeCalls(), c.removals);
    EXPECT_EQ(store->accounts().size(), 2 - c.removals);
    // However the alert was answered, the pending account and the alert are both gone by the time
    // the call returns; there is no waiting in between.
    EXPECT_EQ(shown.removing(), std::nullopt);
    EXPECT_EQ(shown.removalAlert(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Answers, SettingsRemoval,
                         ::testing::Values(RemovalCase{"Cancel", Answer::cancel, 0},
                                           RemovalCase{"Escape", Answer::escape, 0},
                                           RemovalCase{"Close", Answer::close, 0},
                                           RemovalCase{"Return", Answer::returnKey, 0},
                                           RemovalCase{"ReturnWhileTheActionHasFocus", Answer::returnOnAction, 0},
                                           RemovalCase{"SpaceOnTheAction", Answer::spaceOnAction, 1},
                                           RemovalCase{"Confirm", Answer::confirm, 1}),
                         test::CaseName());

TEST_F(SettingsFixture, RemovalOfAnUnknownAccountAsksNothing)
{
    SettingsScreen &shown = show(storeWithAccounts(1));
    // A fresh random id matches none of the stored accounts, so the request ends before an alert
    // is made.
    shown.requestRemoval(QUuid::createUuid());
    EXPECT_EQ(shown.removalAlert(), nullptr);
    EXPECT_EQ(shown.removing(), std::nullopt);
}

// ---- Transfer sheet ----

enum class Close { accept, reject, escape, closeWindow, done, destroy, presenter, windowCloses, screenGoes };

struct CloseCase {
    std::string name;
    Close close;
    // Uses the demo store, where the sheet is given a payload and the store's transfer flag is not
    // raised.
    bool demo;
};
void PrintTo(const CloseCase &c, std::ostream *os) { *os << c.name; }

class TransferClosing : public SettingsFixture, public ::testing::WithParamInterface<CloseCase> {};

// Opens a sheet, closes it in one of nine ways and checks that the screen's mode was already empty
// when the store announced that the transfer had ended. A listener to that announcement may
// therefore rely on the mode.
TEST_P(TransferClosing, ClearsTheModeThenTheFlag)
{
    const CloseCase &c = GetParam();
    SettingsScreen &shown = show(c.demo ? makeStore(true, true) : storeWithAccounts(1));
    struct Built {
        TransferMode mode;
        std::optional<TransferPayload> payload;
        QWidget *parent;
    };
    std::optional<Built> built;
    // Records what the screen passes in and returns a bare dialog, so the closing paths are tested
    // without the real sheet's content. The parent owns the dialog.
    shown.setTransferSheetFactory(
        [&](TransferSession &given, TransferMode mode, std::optional<TransferPayload> payload, QWidget *parent) {
            EXPECT_EQ(&given.store(), store.get());
            built = Built{mode, std::move(payload), parent};
            return new QDialog(parent);
        });

    shown.openTransfer(TransferMode::merge);
    // The factory runs within openTransfer(), so its arguments are already here.
    ASSERT_TRUE(built);
    EXPECT_EQ(built->mode, TransferMode::merge);
    EXPECT_EQ(built->parent, &shown);
    EXPECT_EQ(built->payload.has_value(), c.demo);
    EXPECT_EQ(store->transferInProgress(), !c.demo);
    EXPECT_EQ(shown.transferMode(), TransferMode::merge);
    QDialog *sheet = shown.transferSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // What the mode was when the flag went down, each time it did.
    QList<std::optional<TransferMode>> modeAtFlag;
    // Context object of the connection below. It is declared after the list and so destroyed
    // first, which cuts the connection before the list the lambda writes to goes away.
    const QObject watch;
    // Goes through the fixture's `screen` and tests it first, since in the ScreenGoes case the
    // signal can come while the screen is being destroyed.
    QObject::connect(store.get(), &Store::transferInProgressChanged, &watch, [&] {
        if (!store->transferInProgress())
            modeAtFlag.append(screen ? screen->transferMode() : std::nullopt);
    });

    switch (c.close) {
    case Close::accept:
        sheet->accept();
        break;
    case Close::reject:
        sheet->reject();
        break;
    case Close::escape:
        QTest::keyClick(sheet, Qt::Key_Escape);
        break;
    case Close::closeWindow:
        sheet->close();
        break;
    case Close::done:
        // 7 is neither Accepted (1) nor Rejected (0): the clean-up must not depend on a known
        // result code.
        sheet->done(7);
        break;
    case Close::destroy:
        // Deletes the sheet without accept, reject or close, so the screen has to notice the
        // destruction itself.
        delete sheet;
        break;
    case Close::presenter:
        shown.closeTransfer();
        break;
    case Close::windowCloses:
        shown.close();
        break;
    case Close::screenGoes:
        // `shown` and `sheet` are invalid after this, which is why the checks below go through
        // `screen`.
        screen.reset();
        break;
    }

    // Exactly one entry: the end was announced once, with the mode already empty. This holds for
    // the demo store too, where the flag was down all along, so the signal must come there even
    // without a change of value.
    EXPECT_EQ(modeAtFlag, (QList<std::optional<TransferMode>>{std::nullopt}));
    EXPECT_FALSE(store->transferInProgress());
    if (screen) {
        EXPECT_EQ(screen->transferMode(), std::nullopt);
        EXPECT_EQ(screen->transferSheet(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TransferClosing,
    ::testing::Values(CloseCase{"Accept", Close::accept, false}, CloseCase{"Reject", Close::reject, false},
                      CloseCase{"Escape", Close::escape, false}, CloseCase{"CloseWindow", Close::closeWindow, false},
                      CloseCase{"Done", Close::done, false}, CloseCase{"Destroyed", Close::destroy, false},
                      CloseCase{"Presenter", Close::presenter, false},
                      CloseCase{"WindowCloses", Close::windowCloses, false},
                      CloseCase{"ScreenGoes", Close::screenGoes, false}, CloseCase{"DemoAccept", Close::accept, true},
                      CloseCase{"DemoEscape", Close::escape, true}, CloseCase{"DemoDestroyed", Close::destroy, true},
                      CloseCase{"DemoPresenter", Close::presenter, true}),
    test::CaseName());

TEST_F(SettingsFixture, NothingOpensWhileTheStoreRefusesATransfer)
{
    // Set before the store is made, so that startLogin() below gets this fake flow.
    makeLogin = [](Provider chosen) { return std::make_unique<test::FakeLoginFlow>(chosen); };
    SettingsScreen &shown = show(storeWithAccounts(1));
    int built = 0;
    shown.setTransferSheetFactory([&](TransferSession &, TransferMode, std::optional<TransferPayload>, QWidget *parent) {
        ++built;
        return new QDialog(parent);
    });
    store->startLogin(Provider::codex);
    // The running login is what blocks the transfer; if this did not hold, the checks below would
    // test nothing.
    ASSERT_FALSE(store->canTransfer());

    shown.openTransfer(TransferMode::export_);
    EXPECT_EQ(built, 0);
    EXPECT_FALSE(store->transferInProgress());
    EXPECT_EQ(shown.transferMode(), std::nullopt);

    // Nor in an ephemeral store that is not the demo.
    store->cancelLogin();
    screen.reset();
    // Not a demo, but ephemeral: the second flag alone is enough to refuse a transfer.
    SettingsScreen &empty = show(makeStore(false, true));
    // The factory belongs to the screen, so the new one needs its own. It shares the counter,
    // which therefore has to stay 0 over both parts.
    empty.setTransferSheetFactory([&](TransferSession &, TransferMode, std::optional<TransferPayload>, QWidget *parent) {
        ++built;
        return new QDialog(parent);
    });
    empty.openTransfer(TransferMode::merge);
    EXPECT_EQ(built, 0);
}

// In the demo store the transfer flag stays down while a sheet is open, so the screen itself must
// turn the second request away. The first sheet and its mode remain.
TEST_F(SettingsFixture, OneSheetAtATime)
{
    SettingsScreen &shown = show(makeStore(true, true));
    int built = 0;
    shown.setTransferSheetFactory([&](TransferSession &, TransferMode, std::optional<TransferPayload>, QWidget *parent) {
        ++built;
        return new QDialog(parent);
    });
    shown.openTransfer(TransferMode::export_);
    shown.openTransfer(TransferMode::merge);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(shown.transferMode(), TransferMode::export_);
}

TEST_F(SettingsFixture, TheDefaultSheetClosesWithEscape)
{
    SettingsScreen &shown = show(storeWithAccounts(1));
    // No factory was set, so the screen builds its own sheet here.
    shown.openTransfer(TransferMode::export_);
    ASSERT_NE(shown.transferSheet(), nullptr);
    EXPECT_TRUE(store->transferInProgress());
    QTest::keyClick(shown.transferSheet(), Qt::Key_Escape);
    EXPECT_FALSE(store->transferInProgress());
    EXPECT_EQ(shown.transferMode(), std::nullopt);
}

// ---- Demo preview payload ----

TEST_F(SettingsFixture, PreviewPayloadOnlyInADemoStoreWithAccounts)
{
    // A store with accounts is not enough; it must also be the demo.
    EXPECT_EQ(show(storeWithAccounts(2)).previewPayload(), std::nullopt);
    screen.reset();
    SettingsScreen &demo = show(makeStore(true, true));
    const QList<Account> accounts = store->accounts();
    ASSERT_FALSE(accounts.isEmpty());

    const std::optional<TransferPayload> payload = demo.previewPayload();
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->format, u"Nuvora Accounts"_s);
    EXPECT_EQ(payload->version, 1);
    // The first entry repeats an account the store already has and the second is made up, so a
    // preview shows both outcomes of a merge.
    ASSERT_EQ(payload->entries.size(), 2);
    EXPECT_EQ(payload->entries[0].account.id, accounts.first().id);
    EXPECT_FALSE(payload->entries[0].credential);
    const Account &newcomer = payload->entries[1].account;
    EXPECT_EQ(newcomer.provider, Provider::codex);
    EXPECT_EQ(newcomer.identity, u"qa-new"_s);
    EXPECT_EQ(newcomer.nickname, u"新电脑追加的账号"_s);
    EXPECT_EQ(newcomer.source, u"独立登录"_s);
    EXPECT_TRUE(newcomer.email.endsWith(u"@example.test"_s));
    // A newcomer carries no state from earlier use: no snapshot, error, expired login or planned
    // attempt.
    EXPECT_FALSE(newcomer.snapshot || newcomer.error || newcomer.authExpired || newcomer.nextAttemptAt);

    // A valid merge: the first account is already here, the made-up one is added.
    const TransferMergePlan plan = TransferMerger::plan(accounts, *payload, clock.now());
    // Each of the two entries is accounted for: 1 skipped and 1 added.
    EXPECT_EQ(plan.skipped(), 1);
    ASSERT_EQ(plan.additions().size(), 1);
    EXPECT_EQ(plan.additions().first().account.identity, u"qa-new"_s);

    // Without accounts there is nothing for the first entry to repeat, and even the demo store
    // then yields no payload.
    store->setAccounts({});
    EXPECT_EQ(demo.previewPayload(), std::nullopt);
}

} // namespace
} // namespace nuvora
