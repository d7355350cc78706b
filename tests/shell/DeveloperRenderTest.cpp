// The developer render's demonstration payload and the checks it makes before it
// writes anything. The render's pictures themselves come from the running
// application (tests/tray/RenderModeTest.cpp).
#include "DelegateFixture.h"

#include "core/AccountArchive.h"
#include "core/NuvoraError.h"
#include "core/TransferMerger.h"
#include "settings/DemoTransferPayload.h"
#include "shell/DeveloperRender.h"
#include "support/CaseName.h"

#include <QDir>
#include <QFileInfo>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

struct PayloadCase {
    std::string name;
    bool demo;
    qsizetype additions;
    qint64 skipped;
};

class DemoPayload : public StoreFixture, public ::testing::WithParamInterface<PayloadCase> {};

// The sheets take the payload as if it had been opened: it must pass the rules an
// opened file passes, and preview as one new account beside one already present (two
// new ones where there is nothing to be present).
TEST_P(DemoPayload, IsValidAndPlansItsAdditions)
{
    const PayloadCase &row = GetParam();
    const auto store = makeStore(row.demo, true);
    const TransferPayload payload = DemoTransferPayload::make(store->accounts(), clock.now());

    EXPECT_NO_THROW(AccountArchive::validate(payload));
    const TransferMergePlan plan = TransferMerger::plan(store->accounts(), payload, clock.now());
    EXPECT_EQ(plan.additions().size(), row.additions);
    EXPECT_EQ(plan.skipped(), row.skipped);

    ASSERT_EQ(payload.entries.size(), 2);
    if (row.demo)
        EXPECT_EQ(payload.entries[0].account, store->accounts().first());
    else
        EXPECT_EQ(payload.entries[0].account.identity, u"qa-existing"_s);
    EXPECT_FALSE(payload.entries[0].credential);
    const TransferEntry &added = payload.entries[1];
    EXPECT_EQ(added.account.identity, u"qa-new"_s);
    ASSERT_TRUE(added.credential);
    EXPECT_EQ(added.credential->transferReadOnly, true);
    EXPECT_FALSE(added.credential->refreshToken);
    EXPECT_NE(payload.entries[0].account.id, added.account.id);
}

INSTANTIATE_TEST_SUITE_P(Stores, DemoPayload,
                         ::testing::Values(PayloadCase{.name = "DemoStore", .demo = true, .additions = 1, .skipped = 1},
                                           PayloadCase{.name = "EmptyStore", .demo = false, .additions = 2, .skipped = 0}),
                         CaseName());

struct RefusalCase {
    std::string name;
    QStringList store; // the store switch, if any
    QString folder;    // below the test's folder
};

class RenderRefusal : public DelegateFixture, public ::testing::WithParamInterface<RefusalCase> {};

// A render that may not run ends the application at once and makes nothing.
TEST_P(RenderRefusal, EndsTheApplicationAndWritesNothing)
{
    const RefusalCase &row = GetParam();
    renderMode = DeveloperRender::start;
    launch(row.store + QStringList{u"--qa-render"_s, path(row.folder)});

    EXPECT_EQ(platform.terminations, 1);
    EXPECT_FALSE(platform.settings);
    EXPECT_FALSE(QFileInfo::exists(path(u"out"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"_local_artifacts"_s)));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RenderRefusal,
    ::testing::Values(RefusalCase{.name = "PersistentStore", .store = {}, .folder = u"_local_artifacts/out"_s},
                      RefusalCase{.name = "OutsideTheArtifactsFolder", .store = {u"--qa-demo"_s}, .folder = u"out"_s},
                      // Checked on the cleaned path: ".." does not lead out of the folder.
                      RefusalCase{.name = "LeavingTheArtifactsFolder",
                                  .store = {u"--qa-demo"_s},
                                  .folder = u"_local_artifacts/../out"_s}),
    CaseName());

TEST_F(DelegateFixture, RenderOfTheDemoMakesItsFolderAndOpensSettingsWithTheExpiredLogin)
{
    renderMode = DeveloperRender::start;
    launch({u"--qa-demo"_s, u"--qa-render"_s, path(u"_local_artifacts/a/../out"_s)});

    EXPECT_EQ(platform.terminations, 0);
    EXPECT_TRUE(QFileInfo(path(u"_local_artifacts/out"_s)).isDir());
    EXPECT_FALSE(QFileInfo::exists(path(u"_local_artifacts/a"_s)));
    ASSERT_TRUE(platform.settings);
    EXPECT_TRUE(platform.settings->visible);
    EXPECT_EQ(platform.settings->contentSize, DeveloperRender::settingsContentSize);

    const QList<Account> accounts = delegate->store()->accounts();
    ASSERT_FALSE(accounts.isEmpty());
    EXPECT_TRUE(accounts.first().authExpired);
    EXPECT_EQ(accounts.first().error, NuvoraError::loginRequired().errorDescription());
    EXPECT_FALSE(accounts.last().authExpired);
    EXPECT_FALSE(QFileInfo::exists(accountsPath())); // nothing saved
}

} // namespace
