// The transfer sheet's frame and state: when its primary button may be pressed, how
// it closes (also minimised, with its window, as the application quits), what it
// selects when it appears, and how its password fields give up the focus.
#include "TransferSheetFixture.h"

#include "kit/ControlContext.h"
#include "kit/NuvoraButton.h"
#include "kit/NuvoraFieldChrome.h"
#include "kit/TextLabel.h"
#include "kit/UiBus.h"
#include "settings/SettingsScreen.h"
#include "settings/TransferBusyRow.h"
#include "settings/TransferExportForm.h"
#include "settings/TransferImportForm.h"
#include "support/CaseName.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QSpontaneKeyEvent>
#include <QWindow>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using Field = AccountTransferSheet::PasswordField;
using test::CaseName;

// ---- The primary button ----

struct EnablingCase {
    // The defaults describe an export sheet with everything selected, no file and a disabled
    // button, so a case names only what differs. Designated initialisers must follow the order of
    // these members.
    std::string name;
    TransferMode mode = TransferMode::export_;
    bool ephemeral = false;
    // Presses select-all once. The sheet appears with every account selected, so one press empties
    // the selection.
    bool selectNone = false;
    QString password;
    QString confirmation;
    // Merge only: a file has been chosen and read. Its content does not matter to the button.
    bool fileRead = false;
    QString label;
    bool enabled = false;
};
// Makes GoogleTest print the case's name in a failure instead of the raw bytes of the struct.
void PrintTo(const EnablingCase &c, std::ostream *out) { *out << c.name; }

// Twelve characters of each kind.
const QString twelve = u"abcdefghijkl"_s;
// One short of the shortest password that the cases accept for an export.
const QString eleven = u"abcdefghijk"_s;
// Four characters three times over: twelve characters in twelve UTF-16 units, though 36 bytes in
// UTF-8.
const QString twelveCjk = u"迁移密码迁移密码迁移密码"_s;
// One family emoji: five code points, eight UTF-16 units, one character.
const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
// "é" composed, and as "e" with a combining accent.
const QString composed = u"caf\u00E9-password"_s;
// Thirteen characters like the composed form, but 14 code units against 13. Both are long enough,
// so only the comparison of password and confirmation decides, and it must treat the two spellings
// as equal.
const QString decomposed = u"cafe\u0301-password"_s;

// The fixture already brings the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring that base a second time.
class PrimaryButton : public test::TransferSheetFixture, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(PrimaryButton, FollowsTheModeAndTheState)
{
    const EnablingCase &c = GetParam();
    std::unique_ptr<Store> store = c.ephemeral ? makeStore(true, true) : storeWithSessions({1, 3});
    auto sheet = present(store.get(), c.mode);
    // This works only because present() has already shown the sheet and so filled the selection;
    // on an empty selection the same click would select everything.
    if (c.selectNone)
        sheet->exportForm()->selectAllButton()->click();
    if (c.fileRead) {
        writeAll(path(u"any.nuvora"_s), "bytes are only read here");
        // The click has to come first, as answerOpen() answers the request for a file that it
        // makes.
        sheet->importForm()->chooseFileButton()->click();
        answerOpen(path(u"any.nuvora"_s));
    }
    // A merge case has an empty confirmation, since only the first password counts there.
    typePasswords(*sheet, c.password, c.confirmation);

    // The label depends on the mode alone in these cases, while the enabled state also depends on
    // passwords, selection, store and file.
    EXPECT_EQ(sheet->primaryButton()->text(), c.label);
    EXPECT_EQ(sheet->primaryButton()->isEnabled(), c.enabled);
}

const QString exportLabel = u"加密并保存…"_s;
const QString unlockLabel = u"解锁并预览"_s;

// Most export cases change one thing in TwelveCharacters, which is enabled. Length is counted in
// characters as a reader sees them: six family emoji are 30 code points but only six characters
// and too short, while eleven letters and one emoji make 11 + 1 = 12 and are enough. Merging has
// no such minimum: with a file read, a single character enables the button. Cases that leave out
// .enabled expect it disabled.
INSTANTIATE_TEST_SUITE_P(
    Sheet, PrimaryButton,
    ::testing::Values(
        EnablingCase{.name = "ElevenCharacters", .password = eleven, .confirmation = eleven, .label = exportLabel},
        EnablingCase{.name = "TwelveCharacters",
                     .password = twelve,
                     .confirmation = twelve,
                     .label = exportLabel,
                     .enabled = true},
        EnablingCase{.name = "TwelveCjkCharacters",
                     .password = twelveCjk,
                     .confirmation = twelveCjk,
                     .label = exportLabel,
                     .enabled = true},
        // Six characters of 48 code units are still six.
        EnablingCase{.name = "SixEmojiSequences",
                     .password = family.repeated(6),
                     .confirmation = family.repeated(6),
                     .label = exportLabel},
        EnablingCase{.name = "ElevenLettersAndAnEmojiSequence",
                     .password = eleven + family,
                     .confirmation = eleven + family,
                     .label = exportLabel,
                     .enabled = true},
        EnablingCase{.name = "ComposedAgainstDecomposedConfirmation",
                     .password = composed,
                     .confirmation = decomposed,
                     .label = exportLabel,
                     .enabled = true},
        EnablingCase{.name = "ConfirmationDiffersInOneCharacter",
                     .password = twelve,
                     .confirmation = u"abcdefghijkm"_s,
                     .label = exportLabel},
        EnablingCase{.name = "NoAccountSelected",
                     .selectNone = true,
                     .password = twelve,
                     .confirmation = twelve,
                     .label = exportLabel},
        EnablingCase{.name = "EphemeralStore",
                     .ephemeral = true,
                     .password = twelve,
                     .confirmation = twelve,
                     .label = exportLabel},
        EnablingCase{.name = "MergeWithoutFile",
                     .mode = TransferMode::merge,
                     .password = u"x"_s,
                     .confirmation = {},
                     .label = unlockLabel},
        EnablingCase{.name = "MergeFileWithoutPassword",
                     .mode = TransferMode::merge,
                     .password = {},
                     .confirmation = {},
                     .fileRead = true,
                     .label = unlockLabel},
        EnablingCase{.name = "MergeFileAndOneCharacter",
                     .mode = TransferMode::merge,
                     .password = u"x"_s,
                     .confirmation = {},
                     .fileRead = true,
                     .label = unlockLabel,
                     .enabled = true}),
    CaseName());

// Gives the tests without parameters a suite name of their own over the same fixture.
class TransferSheet : public test::TransferSheetFixture {};

// Return presses the primary button exactly while it is enabled.
TEST_F(TransferSheet, ReturnPressesThePrimaryButtonOnlyWhileItIsEnabled)
{
    auto store = storeWithSessions({1});
    auto sheet = present(store.get(), TransferMode::merge);
    QLineEdit *field = sheet->passwordEntry(Field::password)->field();
    writeAll(path(u"any.nuvora"_s), "no transfer file at all");
    sheet->importForm()->chooseFileButton()->click();
    answerOpen(path(u"any.nuvora"_s));

    // The file is read but the password is still empty, so the button is disabled and Return must
    // start nothing.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(sheet->isBusy());

    type(sheet->passwordEntry(Field::password), u"x"_s);
    // Taken before the key press: without it the unlock could be over before isBusy() is looked
    // at.
    auto hold = holdWork();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(sheet->isBusy());
    hold.release();
    ASSERT_TRUE(waitUntilIdle(*sheet));
    // The error comes from the file's content, which shows that Return really started an unlock
    // and did not just mark the sheet busy.
    EXPECT_EQ(sheet->error(), u"迁移文件格式不受支持、过大或已损坏。"_s);
}

// ---- Appearing ----

TEST_F(TransferSheet, AppearingSelectsEveryAccount)
{
    auto store = storeWithSessions({1, 3, 5});
    // makeSheet() leaves the sheet hidden, which lets the test see that the selection is empty
    // until show() fills it.
    auto sheet = makeSheet(store.get(), TransferMode::export_);
    EXPECT_TRUE(sheet->selected().isEmpty());

    sheet->show();
    EXPECT_EQ(sheet->selected(), (QSet<QUuid>{account(1).id, account(3).id, account(5).id}));
    EXPECT_EQ(sheet->exportForm()->counter()->text(), u"3 / 3"_s);
    // The button names what a press would do: with all three selected it offers to deselect, and
    // with none it offers to select all.
    EXPECT_EQ(sheet->exportForm()->selectAllButton()->text(), u"取消全选"_s);
    // The reminder shows only while nothing is selected: hidden at 3 / 3, visible at 0 / 3.
    EXPECT_FALSE(sheet->exportForm()->selectionReminder()->isVisible());

    // Select-all empties the selection, then fills it again.
    sheet->exportForm()->selectAllButton()->click();
    EXPECT_TRUE(sheet->selected().isEmpty());
    EXPECT_EQ(sheet->exportForm()->counter()->text(), u"0 / 3"_s);
    EXPECT_EQ(sheet->exportForm()->selectAllButton()->text(), u"全选"_s);
    EXPECT_TRUE(sheet->exportForm()->selectionReminder()->isVisible());
    sheet->exportForm()->selectAllButton()->click();
    EXPECT_EQ(sheet->selected().size(), 3);
}

TEST_F(TransferSheet, TheDemoMergeSheetOpensOnItsPreviewAndCannotMerge)
{
    // A demo store. Its first account goes into the preview unchanged, so that the plan meets one
    // account it already has.
    auto store = makeStore(true, true);
    const Account known = store->accounts().first();
    // A new identifier and a new identity, so this account matches none in the store and counts as
    // an addition.
    Account incoming{.id = QUuid::createUuid(),
                     .provider = Provider::codex,
                     .identity = u"qa-new"_s,
                     .email = u"new@example.com"_s,
                     .nickname = u"新电脑追加的账号"_s,
                     .source = u"独立登录"_s};
    const TransferPayload preview = TransferPayload::make(
        {TransferEntry::portable(known, std::nullopt),
         TransferEntry::portable(incoming, Credential{.accessToken = u"qa-placeholder"_s, .accountID = u"qa-new"_s})},
        SystemClock().now());
    // The payload is handed in at creation, so the sheet opens on its preview with no file chosen
    // and no password typed.
    auto sheet = makeSheet(store.get(), TransferMode::merge, preview);
    sheet->show();

    ASSERT_TRUE(sheet->importForm()->showsPreview());
    // Two entries went in: the incoming account is added and the known one skipped.
    EXPECT_EQ(sheet->importForm()->plan()->additions().size(), 1);
    EXPECT_EQ(sheet->importForm()->plan()->skipped(), 1);
    EXPECT_EQ(sheet->primaryButton()->text(), u"合并导入"_s);
    // The plan has an account to add, yet the button stays disabled, because this is a demo store.
    EXPECT_FALSE(sheet->primaryButton()->isEnabled());
}

// ---- Closing ----

enum class ClosePath { cancel, escape, closeButton };

// One way of closing the sheet. The same test runs for each, since all three must follow the same
// rule.
struct CloseCase {
    std::string name;
    ClosePath path;
};
void PrintTo(const CloseCase &c, std::ostream *out) { *out << c.name; }

class Closing : public test::TransferSheetFixture, public ::testing::WithParamInterface<CloseCase> {
protected:
    static void close(AccountTransferSheet &sheet, ClosePath path)
    {
        switch (path) {
        case ClosePath::cancel:
            sheet.cancelButton()->click();
            break;
        case ClosePath::escape:
            // Sent to the password field and not to the sheet, so the key has to find its way up
            // from the field to close the sheet.
            QTest::keyClick(sheet.passwordEntry(Field::password)->field(), Qt::Key_Escape);
            break;
        case ClosePath::closeButton: {
            // The title bar's button: a close request from the desktop.
            QCloseEvent request;
            // Qt marks events from the window system as spontaneous, and a request without the
            // mark would look like the program closing the sheet itself.
            QSpontaneKeyEvent::setSpontaneous(&request);
            // Delivered as it is: sendEvent() would mark it the program's own.
            qApp->notify(&sheet, &request);
            break;
        }
        }
    }
};

TEST_P(Closing, DropsThePasswordsAndTheFlagExceptWhileBusy)
{
    auto store = storeWithSessions({1});
    // Unlocking: busy until its result comes back.
    auto hold = holdWork();
    // The hold above must already exist at this point, or the unlock could finish before the busy
    // state is checked.
    auto sheet = presentUnlocking(store.get());
    ASSERT_TRUE(sheet->isBusy());
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());
    EXPECT_FALSE(sheet->primaryButton()->isEnabled());
    EXPECT_FALSE(sheet->importForm()->isEnabled());
    EXPECT_TRUE(sheet->busyRow()->isVisible());
    EXPECT_TRUE(sheet->busyRow()->isSpinning());
    // Refused while the work runs: the sheet stays visible and the store still counts a transfer
    // as in progress.
    close(*sheet, GetParam().path);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(store->transferInProgress());

    hold.release();
    ASSERT_TRUE(waitUntilIdle(*sheet));
    EXPECT_FALSE(sheet->busyRow()->isSpinning());
    // Neither the refused close nor the failed or finished unlock has cleared the password or the
    // file, so the user could go on from here.
    EXPECT_EQ(sheet->password(), u"typed"_s);
    EXPECT_TRUE(sheet->fileData().has_value());
    // The same request as before, now with no work running, must succeed and drop the password,
    // the file and the flag.
    close(*sheet, GetParam().path);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(store->transferInProgress());
    EXPECT_TRUE(sheet->password().isEmpty());
    EXPECT_FALSE(sheet->fileData().has_value());
}

INSTANTIATE_TEST_SUITE_P(Sheet, Closing,
                         ::testing::Values(CloseCase{"Cancel", ClosePath::cancel},
                                           CloseCase{"Escape", ClosePath::escape},
                                           CloseCase{"CloseButton", ClosePath::closeButton}),
                         CaseName());

TEST_F(TransferSheet, ThePresenterClosingItAlsoClearsTheFlag)
{
    auto store = storeWithSessions({1});
    QWidget settingsWindow;
    settingsWindow.show();
    // The flag is already set here, before the sheet has been shown.
    auto sheet = begin(store.get(), TransferMode::merge, &settingsWindow);
    ASSERT_TRUE(store->transferInProgress());
    sheet->show();
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->width(), AccountTransferSheet::sheetWidth);
    typePasswords(*sheet, u"typed"_s, {});

    // Destroys the sheet without any close request. The flag must go with it, or the store would
    // go on believing that a transfer is open.
    sheet.reset();
    EXPECT_FALSE(store->transferInProgress());
}

TEST_F(TransferSheet, TheSettingsWindowPresentsItAndHearsItClose)
{
    auto store = storeWithSessions({1});
    SettingsScreen screen(views.over(*store));
    screen.resize(800, 660);
    screen.show();
    screen.openTransfer(TransferMode::merge);
    auto *sheet = qobject_cast<AccountTransferSheet *>(screen.transferSheet());
    ASSERT_NE(sheet, nullptr);
    // Becomes null when the sheet is deleted, which the plain pointer cannot show.
    const QPointer<AccountTransferSheet> alive(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->width(), AccountTransferSheet::sheetWidth);
    EXPECT_TRUE(store->transferInProgress());
    // The settings window made this sheet itself, so the fakes are put in by hand, and before a
    // file is read through them.
    useFakes(*sheet);
    readUnlockableFile(*sheet);

    // The window's own close request waits for the work like Cancel does.
    auto hold = holdWork();
    sheet->primaryButton()->click();
    ASSERT_TRUE(sheet->isBusy());
    screen.closeTransfer();
    // The mode still being set shows that the window kept the sheet when closeTransfer() found it
    // busy.
    EXPECT_EQ(screen.transferMode(), TransferMode::merge);
    EXPECT_TRUE(store->transferInProgress());
    hold.release();
    ASSERT_TRUE(waitUntilIdle(*sheet));

    sheet->cancelButton()->click();
    EXPECT_EQ(screen.transferMode(), std::nullopt);
    EXPECT_FALSE(store->transferInProgress());
    // deleteLater() only posts an event. Delivering it here carries out the deletion without a
    // turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(TransferSheet, TheApplicationQuittingTakesItAwayEvenWhileBusy)
{
    auto store = storeWithSessions({1});
    auto hold = holdWork();
    auto sheet = presentUnlocking(store.get());
    ASSERT_TRUE(sheet->isBusy());

    // What quitting does first: a window that refuses to close keeps it running.
    QApplication::closeAllWindows();
    EXPECT_FALSE(sheet->isVisible());
    // Idle although the work is still held: the sheet has given up waiting for it, while the work
    // itself runs on until the hold is released.
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_FALSE(store->transferInProgress());
    EXPECT_TRUE(sheet->password().isEmpty());

    // The unlock that ends afterwards finds nobody waiting.
    hold.release();
    // Gives the late result time to arrive. It may leave neither an error nor unlocked accounts on
    // the closed sheet.
    settle();
    EXPECT_EQ(sheet->error(), std::nullopt);
    EXPECT_FALSE(sheet->unlocked().has_value());
}

// A desktop may offer to minimise any dialog (Openbox does, and takes the settings
// window down with it); the sheet then goes as its close button would take it.
TEST_F(TransferSheet, MinimisedOrLeftWithoutItsWindowItCloses)
{
    auto store = storeWithSessions({1});
    SettingsScreen screen(views.over(*store));
    screen.resize(800, 660);
    screen.show();
    // Used twice, because the first sheet is deleted midway through the test. Returns null if no
    // sheet came up; the caller checks it, since ASSERT macros need a function that returns
    // nothing.
    const auto presentSheet = [&] {
        screen.openTransfer(TransferMode::merge);
        auto *sheet = qobject_cast<AccountTransferSheet *>(screen.transferSheet());
        if (sheet) {
            useFakes(*sheet);
            readUnlockableFile(*sheet);
        }
        return sheet;
    };
    AccountTransferSheet *sheet = presentSheet();
    ASSERT_NE(sheet, nullptr);

    // A dialog of the settings window whose title bar has a close button only.
    const Qt::WindowFlags flags = sheet->windowFlags();
    // The mask cuts the hints off and leaves the window type, which alone can be compared with
    // Qt::Dialog.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    // A widget has a native window handle only once that window is created, and the next line goes
    // through the pointer.
    ASSERT_NE(sheet->windowHandle(), nullptr);
    EXPECT_EQ(sheet->windowHandle()->transientParent(), screen.windowHandle());

    // While the key is derived it stays, minimised, and comes back with its window.
    {
        // Lives only in this block. When the block ends the work may go on, which the wait below
        // relies on.
        auto hold = holdWork();
        sheet->primaryButton()->click();
        ASSERT_TRUE(sheet->isBusy());
        sheet->setWindowState(Qt::WindowMinimized);
        EXPECT_EQ(screen.transferMode(), TransferMode::merge);
        EXPECT_TRUE(store->transferInProgress());
        EXPECT_TRUE(sheet->isBusy());
    }
    // The work ends while the sheet is still minimised. That alone must not close it: restored, it
    // still has its password.
    ASSERT_TRUE(waitUntilIdle(*sheet));
    sheet->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(sheet->password(), u"typed"_s);

    const QPointer<AccountTransferSheet> minimised(sheet);
    // The same step as during the work, but now nothing is running, so it closes the sheet, clears
    // the flag and leads to its deletion.
    sheet->setWindowState(Qt::WindowMinimized);
    EXPECT_EQ(screen.transferMode(), std::nullopt);
    EXPECT_FALSE(store->transferInProgress());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(minimised.isNull());

    // The settings window closing takes the sheet with it, work or not; minimising the
    // window leaves it to the desktop.
    sheet = presentSheet();
    ASSERT_NE(sheet, nullptr);
    // Never released by hand, so the sheet is busy both when the window is minimised and when it
    // closes.
    auto hold = holdWork();
    sheet->primaryButton()->click();
    ASSERT_TRUE(sheet->isBusy());
    screen.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(store->transferInProgress());
    screen.setWindowState(Qt::WindowNoState);
    // Closing the window overrides the running work, where closing the sheet alone would have been
    // refused.
    screen.close();
    EXPECT_EQ(screen.transferMode(), std::nullopt);
    EXPECT_FALSE(store->transferInProgress());
    // The pointer can still be read: no deferred deletion has been delivered since the window
    // closed.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(sheet->password().isEmpty());
}

// ---- Focus ----

TEST_F(TransferSheet, EndEditingForAnotherWindowDropsTheFieldsFocus)
{
    auto store = storeWithSessions({1});
    auto sheet = present(store.get(), TransferMode::export_);
    sheet->activateWindow();
    // activateWindow() is a request that the desktop may answer late or not at all. This sets Qt's
    // active window at once, and without one no field would hold the focus.
    QApplication::setActiveWindow(sheet.get());
    PasswordEntry *confirmation = sheet->passwordEntry(Field::confirmation);

    // A press on the box's padding puts the focus in the field.
    QTest::mouseClick(confirmation->box(), Qt::LeftButton, {}, QPoint(4, confirmation->box()->height() / 2));
    // Checked as a precondition: without focus in the field, the checks after the end of editing
    // would prove nothing.
    ASSERT_EQ(sheet->focusedPassword(), Field::confirmation);
    EXPECT_TRUE(confirmation->box()->isFocused());

    // A window other than the sheet. Ending the editing on its behalf must still take the focus
    // from the sheet's fields.
    QWidget elsewhere;
    views.bus.postEndEditing(&elsewhere);
    EXPECT_EQ(sheet->focusedPassword(), std::nullopt);
    EXPECT_FALSE(confirmation->box()->isFocused());
}

TEST_F(TransferSheet, PasswordFieldsAreWhiteOnADarkSheetAndBlackOnALightOne)
{
    auto store = storeWithSessions({1});
    auto sheet = present(store.get(), TransferMode::export_);
    QLineEdit *field = sheet->passwordEntry(Field::password)->field();
    for (const auto &[appearance, color] :
         {std::pair{Appearance::dark, QColor(Qt::white)}, std::pair{Appearance::light, QColor(Qt::black)}}) {
        // The settings change while the sheet is open, so the existing field has to take the new
        // colours; it is not made again for the second appearance.
        Preferences settings = store->settings();
        settings.appearance = appearance;
        store->setSettings(settings);
        EXPECT_EQ(field->palette().color(QPalette::Text), color) << int(appearance);
        QColor prompt = color;
        prompt.setAlphaF(0.58f);
        // Compares the colours at eight bits a channel, so a difference in how finely QColor keeps
        // the 0.58 alpha does not count.
        EXPECT_EQ(field->palette().color(QPalette::PlaceholderText).rgba(), prompt.rgba()) << int(appearance);
    }
}

} // namespace
} // namespace nuvora
