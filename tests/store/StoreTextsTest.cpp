/*
 * Checks the texts and sample data a Store gives its user: the account summary, masked email
 * addresses, one message for each kind of exception, and the contents of demo mode. The first
 * three are tables of named rows, each run through a short parameterized test body. The demo tests
 * set the clock or seed files before they build the store, because they check what it makes of the
 * time and files it finds.
 */
#include "StoreFixture.h"

#include "core/JsonError.h"
#include "core/NuvoraError.h"
#include "core/TransferError.h"
#include "services/Cancelled.h"
#include "services/NetworkError.h"

#include <stdexcept>
#include <system_error>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

// An absent error stands for a healthy account, while a present one flags the account whatever it
// says.
struct SummaryCase {
    std::string name;
    QList<std::optional<QString>> errors; // one per account
    QString expected;

    // GoogleTest finds this friend by argument-dependent lookup and prints the row's name instead
    // of a dump of its bytes.
    friend void PrintTo(const SummaryCase &c, std::ostream *out) { *out << c.name; }
};

class Summary : public StoreFixture, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(Summary, CountsAccountsAndThoseWithAnError)
{
    auto store = makeStore();
    QList<Account> accounts;
    // The number comes from the list's size before the append, so three errors give accounts 1, 2
    // and 3. An empty row leaves the list empty and reaches the invitation text instead of a
    // count.
    for (const std::optional<QString> &error : GetParam().errors)
        accounts.append(account(static_cast<int>(accounts.size()) + 1, error));
    store->setAccounts(accounts);
    EXPECT_EQ(store->summary(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Store, Summary,
    ::testing::Values(SummaryCase{"NoAccounts", {}, u"添加账号，随时掌握剩余额度"_s},
                      SummaryCase{"AllWell", {std::nullopt, std::nullopt, std::nullopt}, u"3 个账号 · 用量一目了然"_s},
                      SummaryCase{"OneFlagged", {std::nullopt, u"登录已过期，请重新登录。"_s, std::nullopt},
                                  u"3 个账号 · 1 个需要留意"_s},
                      // An empty error text still counts as an error.
                      SummaryCase{"EmptyErrorCounts", {u""_s, u"x"_s}, u"2 个账号 · 2 个需要留意"_s}),
    CaseName{});

struct EmailCase {
    std::string name;
    bool hideEmail;
    QString value;
    QString expected;

    friend void PrintTo(const EmailCase &c, std::ostream *out) { *out << c.name; }
};

class Email : public StoreFixture, public ::testing::WithParamInterface<EmailCase> {};

TEST_P(Email, MasksTheLocalPartOnlyWhileHidden)
{
    auto store = makeStore(false, true);
    Preferences settings;
    settings.hideEmail = GetParam().hideEmail;
    store->setSettings(settings);
    EXPECT_EQ(store->email(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Store, Email,
    ::testing::Values(
        EmailCase{"Plain", true, u"ada@example.com"_s, u"ad•••@example.com"_s},
        // Two characters of the whole value, so a one-letter local part shows its at sign.
        EmailCase{"OneLetterLocalPart", true, u"a@x.org"_s, u"a@•••@x.org"_s},
        EmailCase{"CombiningMarkCountsOnce", true, u"e\u0301mile@x.fr"_s, u"e\u0301m•••@x.fr"_s},
        EmailCase{"EmojiSequenceCountsOnce", true, u"👩‍👩‍👧z@x.io"_s, u"👩‍👩‍👧z•••@x.io"_s},
        EmailCase{"FromTheFirstAtSign", true, u"ab@c@d"_s, u"ab•••@c@d"_s},
        EmailCase{"OnlyAnAtSign", true, u"@"_s, u"@•••@"_s},
        EmailCase{"NoAtSign", true, u"未提供邮箱"_s, u"未提供邮箱"_s},
        EmailCase{"FullwidthAtIsNoAtSign", true, u"ab＠c"_s, u"ab＠c"_s},
        EmailCase{"Empty", true, u""_s, u""_s},
        EmailCase{"Shown", false, u"ada@example.com"_s, u"ada@example.com"_s}),
    CaseName{});

struct ErrorCase {
    std::string name;
    // An exception_ptr can hold a thrown value of any type, or none, so the table can include the
    // int 42 and a null pointer.
    std::exception_ptr error;
    QString expected;

    friend void PrintTo(const ErrorCase &c, std::ostream *out) { *out << c.name; }
};

class SafeError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SafeError, GivesOneUserText)
{
    EXPECT_EQ(Store::safeError(GetParam().error), GetParam().expected);
}

// Shared by the four NetworkError rows, which are not told apart for the user. A Cancelled
// exception has its own text instead.
const QString network = u"网络暂时不可用，已保留上次数据，稍后自动重试。"_s;
const QString generic = u"暂时无法完成操作，请重试或重新登录。"_s;

// Errors with a text meant for users keep it, and an HTTP error shows its status, here 503. The
// rest fall back to the generic text; the rows with a path and a token in their exception text pin
// that such details do not reach the screen.
INSTANTIATE_TEST_SUITE_P(
    Store, SafeError,
    ::testing::Values(
        ErrorCase{"TransferError", std::make_exception_ptr(TransferError(TransferError::Kind::busy)),
                  u"请等待刷新或登录结束后再进行账号迁移。"_s},
        ErrorCase{"HttpError", std::make_exception_ptr(NuvoraError::http(503)), u"平台暂时无法查询（HTTP 503），请稍后再试。"_s},
        ErrorCase{"MessageError", std::make_exception_ptr(NuvoraError::message(u"登录已取消。"_s)), u"登录已取消。"_s},
        ErrorCase{"LoginRequired", std::make_exception_ptr(NuvoraError::loginRequired()), u"登录已过期，请重新登录。"_s},
        ErrorCase{"Cancelled", std::make_exception_ptr(Cancelled()), u"操作已取消。"_s},
        ErrorCase{"TimedOut", std::make_exception_ptr(NetworkError(NetworkError::Kind::timedOut)), network},
        ErrorCase{"NoConnection", std::make_exception_ptr(NetworkError(NetworkError::Kind::connection)), network},
        ErrorCase{"Tls", std::make_exception_ptr(NetworkError(NetworkError::Kind::tls)), network},
        ErrorCase{"CancelledLoad", std::make_exception_ptr(NetworkError(NetworkError::Kind::cancelled)), network},
        ErrorCase{"Decoding", std::make_exception_ptr(JsonReadError()), generic},
        ErrorCase{"FileSystem", std::make_exception_ptr(std::system_error(EACCES, std::generic_category(), "/secret/path")),
                  generic},
        ErrorCase{"AnyOtherException", std::make_exception_ptr(std::runtime_error("token=abc")), generic},
        ErrorCase{"NotAnException", std::make_exception_ptr(42), generic},
        ErrorCase{"NoError", std::exception_ptr(), generic}),
    CaseName{});

using DemoStore = StoreFixture;

TEST_F(DemoStore, ShowsThreeSampleAccounts)
{
    // The sample data is dated relative to the clock, so it is fixed before the store is built.
    // The first reset checked below, 725770800, lies 10800 after this value, and the nearest,
    // 725761800, lies 1800 after it.
    clock.set(Timestamp{725760000});
    auto store = makeStore(true);
    ASSERT_TRUE(store->demo());
    ASSERT_TRUE(store->ephemeral());
    const QList<Account> &accounts = store->accounts();
    ASSERT_EQ(accounts.size(), 3);
    EXPECT_EQ(names(accounts), (QStringList{u"demo-codex-1"_s, u"demo-claude-1"_s, u"demo-codex-2"_s}));
    EXPECT_EQ(accounts[0].provider, Provider::codex);
    EXPECT_EQ(accounts[1].provider, Provider::claude);
    EXPECT_EQ(accounts[0].email, u"work@example.com"_s);
    EXPECT_EQ(accounts[1].nickname, u"个人账号"_s);
    EXPECT_EQ(accounts[2].nickname, u"备用账号"_s);
    EXPECT_EQ(accounts[0].id, QUuid(u"10000000-0000-4000-8000-000000000001"_s));
    EXPECT_NE(accounts[1].id, accounts[2].id);
    for (const Account &account : accounts) {
        EXPECT_EQ(account.source, u"独立登录"_s);
        EXPECT_FALSE(account.error);
        EXPECT_FALSE(account.authExpired);
        EXPECT_FALSE(account.nextAttemptAt);
        EXPECT_EQ(account.failureCount, 0);
        // Fatal, because the next line dereferences the snapshot.
        ASSERT_TRUE(account.snapshot);
        EXPECT_EQ(account.snapshot->fetchedAt, Timestamp{725760000});
        EXPECT_FALSE(account.snapshot->renewalDate);
    }
    EXPECT_EQ(accounts[1].snapshot->windows,
              (QList<QuotaWindow>{{u"5h"_s, u"5 小时额度"_s, 14, Timestamp{725770800}},
                                  {u"7d"_s, u"每周额度"_s, 35, Timestamp{726060000}}}));
    EXPECT_EQ(accounts[0].snapshot->windows,
              (QList<QuotaWindow>{{u"7d"_s, u"每周额度"_s, 62, Timestamp{725940000}}}));
    EXPECT_EQ(accounts[2].snapshot->windows,
              (QList<QuotaWindow>{{u"5h"_s, u"5 小时额度"_s, 96, Timestamp{725761800}}}));
    EXPECT_EQ(accounts[0].snapshot->plan, u"Pro"_s);
    EXPECT_EQ(accounts[2].snapshot->plan, u"Plus"_s);
    EXPECT_EQ(store->summary(), u"3 个账号 · 用量一目了然"_s);
}

// Neither mode touches the folder or the keyring: the files of a previous run are
// not read, nothing is written, and removing does nothing.
TEST_F(DemoStore, AndTheEmptyDeveloperStoreDoNoFileOrKeyringWork)
{
    // If either mode read this file, its one account would show as a wrong count, since 3 or 0 is
    // expected. The exact bytes are kept to prove in each round that nothing was rewritten.
    const QByteArray accountsFile = Account::writeList({account(1)});
    const QByteArray preferencesFile = R"({"refreshMinutes":10,"hideEmail":false,"appearance":"dark","compactIcon":true})";
    seed(u"accounts.json"_s, accountsFile);
    seed(u"preferences.json"_s, preferencesFile);

    // Both rounds share one folder, so the second also fails if the first left anything behind.
    for (const bool demo : {true, false}) {
        auto store = makeStore(demo, true);
        EXPECT_EQ(store->settings(), Preferences{});
        EXPECT_EQ(store->accounts().size(), demo ? 3 : 0);
        if (!demo)
            store->setAccounts({account(1), account(2)});
        const QUuid first = store->accounts()[0].id;
        const QUuid second = store->accounts()[1].id;

        // Renaming and moving take effect while removing does not: [A, B] becomes [B, A] and stays
        // two long, so the renamed account is found at index 1. The demo list goes from [A, B, C]
        // to [B, A, C] in the same way.
        store->rename(first, u"改名"_s);
        store->move(first, 1);
        store->remove(first);
        store->setSettings(Preferences{1, true, Appearance::light, false});
        store->persist();

        EXPECT_EQ(store->accounts()[0].id, second); // edits work in memory
        EXPECT_EQ(store->accounts()[1].nickname, u"改名"_s);
        EXPECT_EQ(store->accounts().size(), demo ? 3 : 2);
        EXPECT_FALSE(store->message());
        EXPECT_TRUE(secrets.calls.isEmpty());
        EXPECT_EQ(readAll(accountsPath()), accountsFile);
        EXPECT_EQ(readAll(preferencesPath()), preferencesFile);
        // Hidden entries are included so that a leftover temporary file or a new folder would
        // raise the count above the two seeded files.
        EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
    }
}

} // namespace
