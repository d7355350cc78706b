// What the accounts page does with the store: sign-ins, the transfer and remove
// requests, the rows kept by account through every change (also in the order of Tab
// and of screen readers), and the nickname field.
#include "AccountsPageFixture.h"
#include "support/AsyncResult.h"

#include "kit/NuvoraButton.h"
#include "kit/NuvoraFieldFeedback.h"
#include "kit/NuvoraIconButton.h"
#include "kit/NuvoraLoginButton.h"
#include "kit/NuvoraPlainButton.h"
#include "kit/PlainText.h"
#include "kit/TextLabel.h"
#include "settings/SettingsHeading.h"
#include "settings/SettingsListHeader.h"
#include "settings/SettingsLoginRow.h"
#include "settings/SettingsPendingSignIn.h"
#include "settings/SettingsSignInCard.h"
#include "settings/SettingsTransferRow.h"
#include "store/TransferSession.h"

#include "kit/KitTestSupport.h"
#include "support/CaseName.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::AccountsPageFixture;

// The tests fill a store, show the page on it, press its controls and then compare what the store
// holds, what the rows show and what the account file says. The store has to exist before
// showPage() or showScreen(), since both dereference it. The fixture's `page` then points into the
// window shown last. Tests that rely on keyboard focus activate that window first.
class AccountsPage : public AccountsPageFixture {
protected:
    QList<QUuid> storeOrder() const
    {
        QList<QUuid> ids;
        for (const Account &a : store->accounts())
            ids.append(a.id);
        return ids;
    }
    QList<QUuid> rowOrder() const
    {
        QList<QUuid> ids;
        for (const SettingsAccountRow *row : page->rows())
            ids.append(row->id());
        return ids;
    }
    // Parses the account file afresh on each call, so it tells what was saved, not what the store
    // has in memory. The file must hold an account at `index`.
    QByteArray fileNickname(int index) const
    {
        return Account::readList(readAll(accountsPath()))[index].nickname.toUtf8();
    }
};

TEST_F(AccountsPage, SignsInThroughTheStoreAndShowsTheRunningSignInUntilCancelled)
{
    storeWith(connected(1));
    showPage();
    SettingsPendingSignIn *pending = page->pendingSignIn();
    EXPECT_FALSE(pending->isVisible());

    // Both providers take their turn on the same page, so the second round also shows that a
    // cancelled sign-in leaves room for the next one.
    for (const auto &[chosen, cancelled] : {std::pair{Provider::codex, u"登录已取消。"_s},
                                              std::pair{Provider::claude, u"Claude 登录已取消。"_s}}) {
        SettingsLoginRow *row =
            chosen == Provider::codex ? page->signInCard()->codexRow() : page->signInCard()->claudeRow();
        EXPECT_EQ(row->button()->text(), u"登录 "_s + title(chosen));
        row->button()->click();
        // last() needs a list that is not empty, so a press that made no flow has to stop the test
        // here.
        ASSERT_FALSE(flows.isEmpty());
        EXPECT_EQ(flows.last()->provider, chosen);
        EXPECT_TRUE(flows.last()->running());
        EXPECT_EQ(store->loginProvider(), chosen);
        EXPECT_TRUE(pending->isVisible());
        EXPECT_EQ(pending->label()->text(), chosen == Provider::codex ? u"请在浏览器完成 Codex 授权"_s
                                                                      : u"请在登录窗口完成 Claude 授权"_s);

        pending->cancelButton()->click();
        EXPECT_EQ(store->loginProvider(), std::nullopt);
        EXPECT_EQ(store->message(), cancelled);
        EXPECT_FALSE(pending->isVisible());
    }
    // The list keeps an entry for each flow made, even after the flow itself is gone, so 2 means
    // one flow per press and none started by cancelling.
    EXPECT_EQ(flows.size(), 2);
}

TEST_F(AccountsPage, InTheDemoStoreTheSignInButtonsOnlySaySo)
{
    store = makeStore(true, true);
    showPage();
    for (SettingsLoginRow *row : {page->signInCard()->codexRow(), page->signInCard()->claudeRow()}) {
        // Clearing the message first makes each round prove its own press; otherwise the text left
        // by the Codex button would satisfy the check for Claude.
        store->setMessage(std::nullopt);
        row->button()->click();
        EXPECT_EQ(store->message(), u"设计预览：这里展示登录按钮样式，真实账号授权未开启。"_s);
    }
    // An empty list means the store never asked makeLogin for a flow.
    EXPECT_TRUE(flows.isEmpty());
    EXPECT_EQ(store->loginProvider(), std::nullopt);
    EXPECT_FALSE(page->pendingSignIn()->isVisible());
}

TEST_F(AccountsPage, TransferAndRemoveButtonsAskTheWindow)
{
    storeWith(connected(2));
    showPage();
    QSignalSpy transfers(page, &SettingsAccountsPage::transferRequested);
    QSignalSpy removals(page, &SettingsAccountsPage::removeRequested);

    page->transferRow()->exportButton()->click();
    page->transferRow()->mergeButton()->click();
    ASSERT_EQ(transfers.size(), 2);
    // The first index picks the emission, the second its argument: the export press came first,
    // the merge press second.
    EXPECT_EQ(transfers[0][0].value<TransferMode>(), TransferMode::export_);
    EXPECT_EQ(transfers[1][0].value<TransferMode>(), TransferMode::merge);
    // The window sets the flag when it opens the sheet; the page does not.
    EXPECT_FALSE(store->transferInProgress());

    rowAt(1)->removeButton()->click();
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removals[0][0].value<QUuid>(), account(2).id);
    // Asking is all: the account stays until the window's alert confirms.
    EXPECT_EQ(store->accounts().size(), 2);
}

struct TransferCase {
    std::string name;
    bool demo;
    // The value transferInProgress() must have while the sheet is open; it must be false again
    // after closing in either case.
    bool flagWhileOpen;
};

class TransferFromThePage : public AccountsPageFixture, public ::testing::WithParamInterface<TransferCase> {};

// The settings window opens the sheet for the page's buttons; only a real store's
// transfer flag goes up, and down again when the sheet goes.
TEST_P(TransferFromThePage, OpensTheSheetAndSetsTheFlagOnlyOutsideTheDemo)
{
    if (GetParam().demo)
        store = makeStore(true, true);
    else
        storeWith(connected(2));
    SettingsScreen &settings = showScreen();
    // A bare dialog stands in for the real sheet, as only the window's handling of mode and flag
    // is tested. The parent passed in owns the dialog.
    settings.setTransferSheetFactory(
        [](TransferSession &, TransferMode, std::optional<TransferPayload>, QWidget *parent) {
            return new QDialog(parent);
        });

    for (const TransferMode mode : {TransferMode::export_, TransferMode::merge}) {
        NuvoraButton *button = mode == TransferMode::export_ ? page->transferRow()->exportButton()
                                                             : page->transferRow()->mergeButton();
        // On the second pass this also shows that closing the export transfer left the merge
        // button usable.
        ASSERT_TRUE(button->isEnabled());
        button->click();
        EXPECT_EQ(settings.transferMode(), mode);
        EXPECT_EQ(store->transferInProgress(), GetParam().flagWhileOpen);
        // Closing must clear both mode and flag before the next pass, which then starts with no
        // transfer open.
        settings.closeTransfer();
        EXPECT_EQ(settings.transferMode(), std::nullopt);
        EXPECT_FALSE(store->transferInProgress());
    }
}

// The fields are name, demo and expected flag: the real store expects the flag up while the sheet
// is open, the demo store expects it to stay down.
INSTANTIATE_TEST_SUITE_P(AccountsPage, TransferFromThePage,
                         ::testing::Values(TransferCase{"RealStore", false, true},
                                           TransferCase{"DemoStore", true, false}),
                         test::CaseName{});

TEST_F(AccountsPage, KeepsEachAccountsRowThroughMovesAdditionsAndRemovals)
{
    storeWith(connected(3));
    showPage();
    // These pointers are kept by original place: made[0] stays the row of account 1 wherever it
    // moves. Comparing them later shows that rows are moved and not rebuilt.
    const QList<SettingsAccountRow *> made = page->rows();
    EXPECT_EQ(page->listHeader()->countLabel()->text(), u"3"_s);
    EXPECT_FALSE(page->emptyState()->isVisible());

    // The order goes from 1, 2, 3 to 2, 1, 3.
    made[0]->moveDownButton()->click();
    EXPECT_EQ(storeOrder(), (QList<QUuid>{account(2).id, account(1).id, account(3).id}));
    EXPECT_EQ(rowOrder(), storeOrder());
    EXPECT_EQ(page->rows(), (QList<SettingsAccountRow *>{made[1], made[0], made[2]}));
    // The moved account's buttons follow its new place.
    EXPECT_TRUE(made[0]->moveUpButton()->isEnabled());
    EXPECT_FALSE(made[1]->moveUpButton()->isEnabled());
    // Account 3 passes account 1, giving 2, 3, 1. Account 1 is now last, so its button for moving
    // down must be off.
    made[2]->moveUpButton()->click();
    EXPECT_EQ(rowOrder(), (QList<QUuid>{account(2).id, account(3).id, account(1).id}));
    EXPECT_FALSE(made[0]->moveDownButton()->isEnabled());

    QList<Account> changed = store->accounts();
    // Index 1 is account 3 in the order 2, 3, 1. With account 4 appended the list becomes 2, 1, 4,
    // so one update both drops a row and adds one.
    changed.removeAt(1);
    changed.append(account(4));
    store->setAccounts(changed);
    QCoreApplication::processEvents();
    const QList<SettingsAccountRow *> now = page->rows();
    ASSERT_EQ(now.size(), 3);
    // Accounts 2 and 1 keep the rows they started with. made[2] belonged to the removed account
    // and is not used from here on.
    EXPECT_EQ(now[0], made[1]);
    EXPECT_EQ(now[1], made[0]);
    EXPECT_EQ(now[2]->id(), account(4).id);
    EXPECT_TRUE(now[2]->isVisible());
    EXPECT_EQ(page->row(account(3).id), nullptr);

    // An empty list must bring back the empty state, which was hidden while there were rows.
    store->setAccounts({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_EQ(page->listHeader()->countLabel()->text(), u"0"_s);
    EXPECT_TRUE(page->emptyState()->isVisible());
}

// The accounts whose rows Tab reaches from the page's first control, in that order,
// until it leaves the rows behind.
QList<QUuid> tabOrder(SettingsAccountsPage &shown)
{
    QWidget *start = shown.signInCard()->codexRow()->button();
    start->setFocus(Qt::TabFocusReason);
    QList<QUuid> visited;
    // The limit ends the walk if focus never gets back to the start, so a broken Tab chain fails
    // the comparison instead of hanging the test.
    for (int presses = 0; presses < 100; ++presses) {
        // The key goes to whatever has focus, so the window must be active before this is called;
        // otherwise there may be no focus widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == start)
            break;
        for (const SettingsAccountRow *row : shown.rows()) {
            // Only the nickname field stands for its row. The row's buttons may take focus too,
            // but counting them would list an account several times.
            if (row->nicknameField() == now)
                visited.append(row->id());
        }
    }
    return visited;
}

// The accounts whose rows a screen reader lists, in that order.
QList<QUuid> readingOrder(SettingsAccountsPage &shown)
{
    QList<QUuid> read;
    QAccessibleInterface *listed = QAccessible::queryAccessibleInterface(&shown);
    // Without an accessible interface the loop does not run, and the empty result fails the
    // comparison with the store's order.
    for (int index = 0; listed && index < listed->childCount(); ++index) {
        // The cast skips children that are not account rows, such as the heading and the list
        // header.
        if (const auto *row = qobject_cast<SettingsAccountRow *>(listed->child(index)->object()))
            read.append(row->id());
    }
    return read;
}

TEST_F(AccountsPage, TabAndScreenReadersGoThroughTheRowsInTheListsOrder)
{
    storeWith(connected(3));
    showScreen();
    ASSERT_TRUE(test::activate(screen.get()));
    EXPECT_EQ(tabOrder(*page), storeOrder());
    EXPECT_EQ(readingOrder(*page), storeOrder());

    // The first move gives 2, 1, 3; moving account 3 up by one then gives 2, 3, 1. One move comes
    // from a button and the other straight from the store, and both must reach the Tab and reading
    // orders.
    rowAt(0)->moveDownButton()->click();
    store->move(account(3).id, -1);
    ASSERT_EQ(storeOrder(), (QList<QUuid>{account(2).id, account(3).id, account(1).id}));
    EXPECT_EQ(tabOrder(*page), storeOrder());
    EXPECT_EQ(readingOrder(*page), storeOrder());

    // A row signed in later; and a hovered card, which raises itself above the others.
    QList<Account> grown = store->accounts();
    // The list is now 4, 2, 3, 1, with the newest row first although it was created last.
    grown.prepend(account(4));
    store->setAccounts(grown);
    // In Qt, raise() moves a widget to the end of its parent's children. An order taken from that
    // list would put account 2 last, while the page has to keep it second.
    page->row(account(2).id)->raise();
    EXPECT_EQ(tabOrder(*page), storeOrder());
    EXPECT_EQ(readingOrder(*page), storeOrder());
    // Around the rows the page reads as it stands: the heading first, the footnote last.
    QAccessibleInterface *listed = QAccessible::queryAccessibleInterface(page);
    // Looking up a child's index must give back the place it was fetched from.
    EXPECT_EQ(listed->indexOfChild(listed->child(0)), 0);
    EXPECT_EQ(listed->child(0)->object(), page->findChild<SettingsHeading *>());
    // Account 4 heads the list, so its row must come directly after the list header.
    EXPECT_EQ(listed->indexOfChild(QAccessible::queryAccessibleInterface(page->row(account(4).id))),
              listed->indexOfChild(QAccessible::queryAccessibleInterface(page->listHeader())) + 1);
}

TEST_F(AccountsPage, RefreshesAnAccountAndHoldsItsButtonsWhileItRuns)
{
    provider.onCodexUsage = [](const Credential &) {
        return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, 20, std::nullopt}}, .plan = {}, .fetchedAt = {}};
    };
    // connected() gives the account a snapshot with no usage windows, which is what the last check
    // of this test builds on.
    storeWith(connected(1));
    // A credential for the refresh to use.
    test::finish(Vault(secrets).save(Credential{.accessToken = u"token"_s}, account(1).id));
    showPage();
    SettingsAccountRow *row = rowAt(0);
    // The closed gate holds the provider's answer back, so the refresh is still running while the
    // buttons are checked.
    provider.gate.closed = true;

    row->refreshButton()->click();
    EXPECT_TRUE(store->refreshing().contains(account(1).id));
    EXPECT_FALSE(row->refreshButton()->isEnabled());
    EXPECT_FALSE(row->removeButton()->isEnabled());
    // A second press cannot start a second refresh.
    row->refreshButton()->click();
    EXPECT_EQ(provider.calls.count(u"codexUsage"_s), 1);

    provider.gate.open();
    // The refresh finishes through the event loop, so opening the gate is not enough on its own.
    QCoreApplication::processEvents();
    EXPECT_TRUE(store->refreshing().isEmpty());
    EXPECT_TRUE(row->refreshButton()->isEnabled());
    ASSERT_TRUE(store->accounts()[0].snapshot);
    // The snapshot had no windows before, so one window proves that the scripted reading replaced
    // it.
    EXPECT_EQ(store->accounts()[0].snapshot->windows.size(), 1);
}

TEST_F(AccountsPage, NicknameKeepsSixtyCharactersAndWhatTheStoreKept)
{
    storeWith(connected(2));
    showPage();
    QLineEdit *field = rowAt(0)->nicknameField();
    EXPECT_EQ(field->placeholderText(), u"工作账号 / 个人账号"_s);
    EXPECT_EQ(field->toolTip(), PlainText::toolTip(u"编辑账号备注"_s));
    ASSERT_TRUE(test::activate(window.get()));
    field->setFocus();

    // Sixty characters, but 120 bytes in UTF-8: 30 Chinese ones of three bytes each and 30 Latin
    // ones of one. The limit must count characters, not bytes.
    const QString sixty = QString(u"账"_s).repeated(30) + QString(u"n"_s).repeated(30);
    type(field, sixty);
    EXPECT_EQ(store->accounts()[0].nickname, sixty);
    EXPECT_EQ(fileNickname(0), sixty.toUtf8());

    // The 61st character must leave no trace: the store, the field and the file keep the sixty,
    // and the caret stays at the end.
    type(field, u"x"_s);
    EXPECT_EQ(store->accounts()[0].nickname, sixty);
    EXPECT_EQ(field->text(), sixty);
    EXPECT_EQ(field->cursorPosition(), 60);
    EXPECT_EQ(fileNickname(0), sixty.toUtf8());

    // During a transfer the store keeps the name, and so does the field.
    const std::unique_ptr<TransferSession> transfer = store->beginTransfer();
    ASSERT_TRUE(store->transferInProgress());
    // The caret is put inside the text on purpose. An accepted character would move it to 3, and
    // resetting the text carelessly could send it to the end, so 2 shows that both were restored.
    field->setCursorPosition(2);
    type(field, u"改"_s);
    EXPECT_EQ(field->text(), sixty);
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_EQ(store->accounts()[0].nickname, sixty);
}

TEST_F(AccountsPage, NicknameFromTheStoreIsShownWithoutRenaming)
{
    storeWith(connected(1));
    showPage();
    // Taken before the store changes. If showing the new name counted as an edit, the field would
    // rename the account and the file would differ.
    const QByteArray onDisk = readAll(accountsPath());
    QList<Account> renamed = store->accounts();
    renamed[0].nickname = u"<b>团队</b>"_s;
    store->setAccounts(renamed);
    EXPECT_EQ(rowAt(0)->nicknameField()->text(), u"<b>团队</b>"_s);
    // Only the user's edits rename: the store was not asked to write anything.
    EXPECT_EQ(readAll(accountsPath()), onDisk);
}

TEST_F(AccountsPage, NicknameBeingEditedKeepsFocusAndCaretThroughAMoveAndARefresh)
{
    QList<Account> accounts = connected(3);
    accounts[1].nickname = u"工作账号"_s;
    storeWith(accounts);
    showPage();
    ASSERT_TRUE(test::activate(window.get()));
    SettingsAccountRow *row = rowAt(1);
    QLineEdit *field = row->nicknameField();
    field->setFocus();
    field->setCursorPosition(2);
    ASSERT_TRUE(field->hasFocus());

    // Account 2 goes from index 1 to 0, so the same row must now be found at the top, with focus
    // and caret untouched.
    store->move(account(2).id, -1);
    EXPECT_EQ(rowAt(0), row);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 2);

    // A refresh publishes the whole list again, this account with a new reading.
    QList<Account> refreshed = store->accounts();
    // Index 0 is account 2 since the move. Its snapshot can be dereferenced because connected()
    // gave it one.
    refreshed[0].snapshot->fetchedAt = clock.now();
    refreshed[0].error = u"暂时无法完成操作，请重试或重新登录。"_s;
    // The same steps as a real refresh, without a provider: the account is marked as running, the
    // new list is published, the mark is taken away.
    store->setRefreshing({account(2).id});
    store->setAccounts(refreshed);
    store->setRefreshing({});
    EXPECT_EQ(rowAt(0), row);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 2);
    EXPECT_EQ(field->text(), u"工作账号"_s);

    // And typing goes on where the caret was.
    type(field, u"A"_s);
    // With the caret at 2, between the second and third characters, the letter lands in the middle
    // of the name.
    EXPECT_EQ(store->accounts()[0].nickname, u"工作A账号"_s);
}

// Where the field draws its caret, as it last painted itself.
int caretX(QLineEdit *field)
{
    // QLineEdit works out its sideways scroll while painting, so a paint is forced first; without
    // it the rectangle could belong to an older scroll position.
    field->grab();
    return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
}

TEST_F(AccountsPage, NicknameLeftAfterEditingShowsItsStart)
{
    storeWith(connected(2));
    showPage();
    ASSERT_TRUE(test::activate(window.get()));
    QLineEdit *field = rowAt(0)->nicknameField();
    field->setFocus();
    // Long enough to scroll the field, yet under the limit of sixty, so the store keeps it whole.
    const QString longName = u"团队账号-0123456789012345678901234567890123456789012"_s;
    type(field, longName);
    ASSERT_EQ(store->accounts()[0].nickname, longName);
    // Its end is in view while it is edited...
    ASSERT_GT(caretX(field), field->width() / 2);

    // ...and its start once it is left, by a click elsewhere or by Tab.
    rowAt(1)->nicknameField()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(field->cursorPosition(), 0);
    // A caret within the field's padding means the text has scrolled back, which cursorPosition()
    // alone would not show.
    EXPECT_LT(caretX(field), NuvoraFieldFeedback::padding);
    EXPECT_EQ(field->text(), longName);

    field->setFocus();
    // The caret is at 0 from the first half of the test. It is moved to the end again, without
    // selecting, so that the final check can only pass if leaving by Tab resets it.
    field->end(false);
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_FALSE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 0);
}

TEST_F(AccountsPage, IdentityLineFollowsTheEmailPreferenceAndShowsTextsAsTheyAre)
{
    QList<Account> accounts = connected(1);
    // The address, source and error all contain markup, which would disappear from view if a label
    // treated it as rich text.
    accounts[0].email = u"<i>someone</i>@example.com"_s;
    accounts[0].source = u"<b>连接本机 Codex</b>"_s;
    accounts[0].error = u"<a href=\"x\">失败</a>"_s;
    storeWith(accounts);
    // The masked text checked below depends on this preference being on from the start.
    ASSERT_TRUE(store->settings().hideEmail);
    showPage();
    const SettingsAccountRow *row = rowAt(0);
    // Masking keeps the first two characters and everything from the @ on, so `<i>someone</i>`
    // becomes `<i•••` with the tag cut like ordinary text.
    EXPECT_EQ(row->identityLine()->text(), u"Codex · <i•••@example.com"_s);
    EXPECT_EQ(row->identityLine()->elideMode(), Qt::ElideMiddle);

    Preferences shown = store->settings();
    shown.hideEmail = false;
    // The row already on screen has to follow the change; the page is not built again.
    store->setSettings(shown);
    EXPECT_EQ(row->identityLine()->text(), u"Codex · <i>someone</i>@example.com"_s);

    // Plain text must be set explicitly, because a QLabel otherwise guesses from the content and
    // would render these strings as rich text.
    for (const TextLabel *label : {row->identityLine(), row->sourceLine(), row->errorLine()})
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(row->sourceLine()->text(), u"<b>连接本机 Codex</b>"_s);
    EXPECT_EQ(row->errorLine()->text(), u"<a href=\"x\">失败</a>"_s);
}

TEST_F(AccountsPage, ButtonsAreNamedForScreenReaders)
{
    storeWith(connected(1));
    showPage();
    const SettingsAccountRow *row = rowAt(0);
    // Each button is paired with the one text that has to serve both as its accessible name and,
    // passed through PlainText::toolTip(), as its tooltip.
    const std::pair<NuvoraIconButton *, QString> named[] = {{row->moveUpButton(), u"上移账号"_s},
                                                            {row->moveDownButton(), u"下移账号"_s},
                                                            {row->refreshButton(), u"刷新账号"_s},
                                                            {row->removeButton(), u"移除账号"_s}};
    for (const auto &[button, name] : named) {
        EXPECT_EQ(button->accessibleName(), name);
        EXPECT_EQ(button->toolTip(), PlainText::toolTip(name));
    }
}

} // namespace
} // namespace nuvora
