// A locked keyring's unlock prompt, as the store's requests meet it.
#include "KeyringStoreFixture.h"

#include "support/AsyncResult.h"

#include <QElapsedTimer>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

class LockedKeyring : public KeyringStoreFixture {
protected:
    static constexpr auto pause = 3s;

    // The back-off and the pause after a dismissal pass; this time the user unlocks
    // the keyring.
    void letThePausePassAndAccept()
    {
        clock.advance(60);
        QTest::qWait(int(std::chrono::milliseconds(pause).count()) + 100);
        service.setPromptAnswer(FakeSecretService::PromptAnswer::accept);
    }
};

// While one unlock prompt is open, every other request waits for its answer: one
// prompt for all, and a dismissal fails them all as a keyring out of reach, never as
// signed out.
TEST_F(LockedKeyring, OneDismissedPromptFailsEveryWaitingRefreshAsAKeyringOutOfReach)
{
    service.setLocked(true);
    service.setPromptAnswer(FakeSecretService::PromptAnswer::hold);
    makeKeyringStore();

    // The list as it was: a refresh that fails without waiting changes it under the loop.
    const QList<Account> before = store->accounts();
    for (const Account &each : before)
        store->refresh(each.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.promptsShown() == 1; }, patience));
    EXPECT_EQ(store->refreshing().size(), accountCount);

    service.answerHeldPrompts(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->refreshing().isEmpty(); }, patience));
    EXPECT_EQ(service.promptsShown(), 1);
    EXPECT_EQ(service.calls(u"Unlock"_s), 1);
    // No search that could bring up a dialog of the service's own.
    EXPECT_EQ(service.calls(u"org.freedesktop.Secret.Service.SearchItems"_s), 0);
    EXPECT_EQ(withText(keyringText), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());
    for (const Account &listed : store->accounts()) {
        EXPECT_EQ(listed.failureCount, 1);
        EXPECT_EQ(listed.nextAttemptAt, clock.now() + 60); // the back-off of any passing failure
    }
}

// A run refreshes the accounts one after another: after a dismissal the rest of the
// run asks no more, and a later run asks once again.
TEST_F(LockedKeyring, ARefreshRunAsksOnceAndALaterRunOnceAgain)
{
    service.setLocked(true);
    service.setPromptAnswer(FakeSecretService::PromptAnswer::dismiss);
    makeKeyringStore({.afterDecline = pause});

    finish(store->refreshAll());
    EXPECT_EQ(service.promptsShown(), 1);
    EXPECT_EQ(withText(keyringText), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());

    // The dismissal came before the run ended.
    letThePausePassAndAccept();
    finish(store->refreshAll());
    EXPECT_EQ(service.promptsShown(), 2);
    EXPECT_FALSE(service.isLocked());
    EXPECT_EQ(refreshed(), accountCount);
}

// However slowly the keyring answers, a refresh of every account that met a declined
// dialog brings up no second one before it ends, though it outlasts the pause; each
// account after the decline learns from the keyrings' locks alone that it must wait.
TEST_F(LockedKeyring, ASlowKeyringShowsOneDialogForARefreshOfEveryAccount)
{
    service.setLocked(true);
    service.setPromptAnswer(FakeSecretService::PromptAnswer::dismiss);
    service.setDelay(100ms);
    makeKeyringStore({.afterDecline = 500ms});

    QElapsedTimer took;
    took.start();
    finish(store->refreshAll());
    EXPECT_GT(took.elapsed(), 4 * 500); // the run outlasted the pause many times over
    EXPECT_EQ(service.promptsShown(), 1);
    EXPECT_EQ(withText(keyringText), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());
    // Collections, then each one's lock: nothing more for any account but the first.
    EXPECT_EQ(service.calls(u"SearchItems"_s), 1);
}

// Some services show their unlock dialog inside a search of their locked collection.
// Against such a service too, a refresh of every account brings up one dialog at
// most: declined, it fails them all; accepted, it serves them all.
TEST_F(LockedKeyring, AServiceThatAsksInsideItsSearchShowsOneDialogPerRefresh)
{
    service.setLocked(true);
    service.setPromptsInSearch(true);
    service.setPromptAnswer(FakeSecretService::PromptAnswer::dismiss);
    makeKeyringStore({.afterDecline = pause});

    refreshAllAtOnce();
    EXPECT_EQ(service.promptsShown(), 1);
    EXPECT_EQ(withText(keyringText), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());

    letThePausePassAndAccept();
    refreshAllAtOnce();
    EXPECT_EQ(service.promptsShown(), 2);
    EXPECT_EQ(refreshed(), accountCount);
}

// A prompt the service never completes holds the requests only for the patience:
// then they fail as a keyring out of reach, the prompt is dismissed, and sign-ins and
// transfers, which wait for running refreshes, may start again.
TEST_F(LockedKeyring, APromptLeftUnansweredGivesUpAndIsDismissed)
{
    service.setLocked(true);
    service.setPromptAnswer(FakeSecretService::PromptAnswer::hold);
    makeKeyringStore({.unansweredPrompt = 1s});

    refreshAllAtOnce();
    EXPECT_EQ(service.promptsShown(), 1);
    EXPECT_EQ(service.calls(u"Dismiss"_s), 1);
    EXPECT_EQ(withText(keyringText), accountCount);
    EXPECT_TRUE(noneNeedsSignIn());
    EXPECT_TRUE(store->canTransfer());
}

} // namespace

