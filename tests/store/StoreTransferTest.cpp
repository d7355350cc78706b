/*
 * Exercises moving accounts between computers: beginning and ending a transfer, exporting selected
 * accounts as a payload, and merging a payload into the store, its account file and the keyring.
 * The usual path is to put accounts on disk, begin a transfer, without which the store answers
 * busy, run transferPayload or mergeTransfer to its end, and then compare the account list, the
 * file's bytes, the recorded keyring calls and the backup folder. Refused and failed merges are
 * checked as closely as successful ones, since they must leave the list and the keyring as they
 * were. A last test repeats the merge against the real desktop keyring.
 */
#include "StoreFixture.h"
#include "support/AsyncResult.h"

#include "core/Json.h"
#include "core/TransferError.h"
#include "services/SecretServiceBackend.h"
#include "store/TransferSession.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;
using Operation = MemorySecretBackend::Operation;
using Kind = TransferError::Kind;

namespace {

// An account's keyring item is named by its identifier in this text form, so tests look items up
// with the same conversion.
QString key(const QUuid &id) { return json::uuidText(id); }

// An unsigned, made-up token that expires at `exp` (seconds since 1970).
QString token(double exp, const QString &subject)
{
    // The claims form the middle of three parts joined by dots, as compact JSON in URL-safe Base64
    // without padding. The same arguments give the same text, which lets whole credentials be
    // compared byte for byte.
    const QJsonObject claims{{u"exp"_s, exp}, {u"sub"_s, subject}};
    return u"eyJhbGciOiJub25lIn0."_s
           + QString::fromLatin1(QJsonDocument(claims).toJson(QJsonDocument::Compact)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
           + u".c2ln"_s;
}

// The expiry is found only inside the access token: expiresAt stays unset, so an export has to
// take it from the exp claim. With linked set, export also consults the login of the local Codex.
Credential codexSession(const QString &identity, double exp = 1900000000, bool linked = false)
{
    return Credential{.accessToken = token(exp, identity),
                      .refreshToken = u"refresh-"_s + identity,
                      .idToken = u"id-"_s + identity,
                      .accountID = identity,
                      .linkedCodex = linked};
}

// The read-only form in which a Codex session leaves the computer.
Credential exported(const QString &identity, double exp)
{
    // The refresh and id tokens are absent, and expiresAt repeats the token's exp claim, so
    // 1900000000 would appear in both places.
    return Credential{.accessToken = token(exp, identity),
                      .accountID = identity,
                      .expiresAt = Timestamp::fromUnixSeconds(exp),
                      .transferReadOnly = true};
}

const QString orgA = u"0C5E1A2B-0000-4000-8000-00000000A11C"_s;
const QString orgB = u"0C5E1A2B-0000-4000-8000-00000000B22D"_s;

// A Claude identity names its organization.
QString claudeIdentity(const QString &user, const QString &organization = orgA) { return user + u':' + organization; }

Credential claudeSession(const QString &organization = orgA)
{
    return Credential{.accessToken = {}, .sessionCookie = u"cookie-made-up"_s, .organizationID = organization};
}

// Each call draws a new random identifier, so an entry can match a local account by provider and
// identity but not by id. Without a credential the account arrives in need of a login.
TransferEntry entry(Provider provider, const QString &identity, std::optional<Credential> credential)
{
    return {Account{.id = QUuid::createUuid(),
                    .provider = provider,
                    .identity = identity,
                    .email = identity + u"@elsewhere.example.com"_s,
                    .nickname = u"来自别处"_s,
                    .source = u"独立登录"_s},
            std::move(credential)};
}

std::optional<QByteArray> json(const std::optional<Credential> &credential)
{
    return credential ? std::optional(credential->write()) : std::nullopt;
}

// The kind of the TransferError that `task` throws, or none.
template<typename T>
std::optional<Kind> failure(QCoro::Task<T> task)
{
    // Runs the task to its end before looking for an error. A nullopt says only that no
    // TransferError came out, so a test that expects success should also look at the resulting
    // state. The template keyword is needed because the result's type depends on T.
    if (const std::optional<TransferError> error = runTask(std::move(task)).template errorAs<TransferError>())
        return error->kind();
    return std::nullopt;
}

class StoreTransfer : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        // Shows whether the store asks for a refresh by itself; a merge is expected to leave the
        // counter at 0.
        refreshRequested = [this](const QUuid &) { ++refreshes; };
    }

    // A store with `count` accounts on disk and a transfer begun.
    std::unique_ptr<Store> transferring(int count)
    {
        // A count of 0 means no account file at all, not a file with an empty list; the tests of a
        // first merge, which makes no backup, depend on that.
        auto store = count > 0 ? storeWithAccounts(count) : makeStore();
        transfer = store->beginTransfer();
        // Not an ASSERT, because GoogleTest's fatal checks return without a value and this method
        // has to return the store.
        EXPECT_TRUE(store->transferInProgress());
        return store;
    }

    QString backupFolder() const { return file(u"Import Backups"_s); }
    QStringList backups() const { return QDir(backupFolder()).entryList(QDir::Files | QDir::Hidden); }
    QStringList leftovers() const
    {
        // The names start with a dot, so without the Hidden filter the list would be empty
        // whatever the folder holds.
        return QDir(folder()).entryList({u".nuvora-write-*"_s}, QDir::Files | QDir::Hidden);
    }
    // Which calls reached the keyring, with the n of each addition's identifier.
    QStringList keyringCalls() const
    {
        QStringList result;
        for (const auto &[operation, account] : secrets.calls) {
            const QString name = operation == Operation::add      ? u"add"_s
                                 : operation == Operation::remove ? u"remove"_s
                                 : operation == Operation::read   ? u"read"_s
                                                                  : u"update"_s;
            // The text after the last dash is read as a decimal number: an identifier ending in
            // -000000000002 is reported as 2, as in "add 2". Letters in that part would give 0, so
            // this suits only numbered identifiers.
            result.append(name + u' ' + QString::number(account.section(u'-', -1).toLongLong()));
        }
        return result;
    }

    int refreshes = 0;
    // The transfer begun; it may outlive its store.
    std::unique_ptr<TransferSession> transfer;
};

// ---- Guards ----

enum class Hold { none, noFlag, ephemeral, storageError, refreshing, signingIn };

// Export and merge have separate answers: a refresh or login in progress blocks the merge, which
// changes the list, but not the export, which only reads it.
struct BusyCase {
    std::string name;
    Hold hold;
    bool exportBusy;
    bool mergeBusy;
    friend void PrintTo(const BusyCase &c, std::ostream *out) { *out << c.name; }
};

class TransferGuards : public StoreTransfer, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(TransferGuards, RefuseWithBusyAndTouchNothing)
{
    const Hold hold = GetParam().hold;
    std::unique_ptr<Store> store;
    if (hold == Hold::ephemeral) {
        store = makeStore(false, true);
        store->setAccounts({account(1)});
    } else if (hold == Hold::storageError) {
        seed(u"accounts.json"_s, "not an account list");
        store = makeStore();
    } else {
        store = storeWithAccounts(1);
    }
    // An ephemeral store and an unreadable account file begin no transfer: the
    // operations are asked all the same.
    if (hold != Hold::noFlag)
        transfer = store->beginTransfer();
    // Set only after the transfer has begun, since beginTransfer refuses while a refresh or a
    // login runs. This order lets the case reach the merge's own check.
    if (hold == Hold::refreshing)
        store->setRefreshing({account(1).id});
    if (hold == Hold::signingIn)
        store->setLoginProvider(Provider::claude);
    // Goes straight into the backend's items without being recorded as a call, so the checks for
    // an empty call list below still hold.
    secrets.items.insert(key(account(1).id), claudeSession().write());
    const QByteArray file = readAll(accountsPath());

    const auto exportFailure = failure(store->transferPayload({account(1).id}));
    EXPECT_EQ(exportFailure, GetParam().exportBusy ? std::optional(Kind::busy) : std::nullopt);
    if (GetParam().exportBusy) {
        EXPECT_TRUE(secrets.calls.isEmpty());
    }

    const QList<Account> accounts = store->accounts();
    // An allowed export has read the keyring by now. Clearing its calls lets the merge be judged
    // alone, which matters for WhileRefreshing and WhileSigningIn, where the export works and the
    // merge is refused.
    secrets.calls.clear();
    const TransferPayload incoming =
        TransferPayload::make({entry(Provider::claude, claudeIdentity(u"user-1"_s), claudeSession())}, clock.now());
    const auto mergeFailure = failure(store->mergeTransfer(incoming));
    EXPECT_EQ(mergeFailure, GetParam().mergeBusy ? std::optional(Kind::busy) : std::nullopt);
    if (GetParam().mergeBusy) {
        EXPECT_EQ(store->accounts(), accounts);
        EXPECT_TRUE(secrets.calls.isEmpty());
        EXPECT_EQ(readAll(accountsPath()), file);
        EXPECT_FALSE(QFileInfo::exists(backupFolder()));
    } else {
        // Reached by the Ready row alone: one new identity joins the one account present, which
        // makes 2.
        EXPECT_EQ(store->accounts().size(), accounts.size() + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Store, TransferGuards,
                         ::testing::Values(BusyCase{"Ready", Hold::none, false, false},
                                           BusyCase{"SheetNotOpen", Hold::noFlag, true, true},
                                           BusyCase{"EphemeralStore", Hold::ephemeral, true, true},
                                           BusyCase{"UnreadableAccountFile", Hold::storageError, true, true},
                                           BusyCase{"WhileRefreshing", Hold::refreshing, false, true},
                                           BusyCase{"WhileSigningIn", Hold::signingIn, false, true}),
                         CaseName{});

// ---- Beginning and ending ----

struct BeginCase {
    std::string name;
    Hold hold;
    bool demo;
    bool begins;
    friend void PrintTo(const BeginCase &c, std::ostream *out) { *out << c.name; }
};

class TransferBeginning : public StoreTransfer, public ::testing::WithParamInterface<BeginCase> {};

// The mark goes up with the transfer the store begins and comes down once, when its
// session ends; a transfer the store refuses changes nothing.
TEST_P(TransferBeginning, MarksTheTransferUntilItsSessionEnds)
{
    const BeginCase &c = GetParam();
    std::unique_ptr<Store> store;
    if (c.demo)
        store = makeStore(true, true);
    else if (c.hold == Hold::ephemeral)
        store = makeStore(false, true);
    else if (c.hold == Hold::storageError) {
        seed(u"accounts.json"_s, "not an account list");
        store = makeStore();
    } else
        store = storeWithAccounts(1);
    if (c.hold == Hold::refreshing)
        store->setRefreshing({account(1).id});
    if (c.hold == Hold::signingIn)
        store->setLoginProvider(Provider::claude);
    // Begun before the signal is watched, so its own mark does not land in the list and a refused
    // second transfer leaves marks empty.
    std::unique_ptr<TransferSession> first;
    if (c.hold == Hold::noFlag)
        first = store->beginTransfer(); // a transfer is open already
    QList<bool> marks;
    // Declared after marks and so destroyed before it, which ends the connection before the list
    // it writes to is gone.
    const QObject watch;
    QObject::connect(store.get(), &Store::transferInProgressChanged, &watch,
                     [&] { marks.append(store->transferInProgress()); });

    std::unique_ptr<TransferSession> session = store->beginTransfer();
    // A refusal is a null session, and it must not have signalled any change of the mark.
    ASSERT_EQ(session != nullptr, c.begins);
    if (!session) {
        EXPECT_TRUE(marks.isEmpty());
        return;
    }
    // The demo store's sheet opens without the mark, so the store refuses its work.
    const bool marked = !c.demo;
    EXPECT_EQ(store->transferInProgress(), marked);
    EXPECT_EQ(&session->store(), store.get());

    QSignalSpy ending(session.get(), &TransferSession::ending);
    // Ending twice and then destroying the session checks that the end takes effect once: one
    // ending signal and one change of the mark back to false.
    session->end();
    session->end();
    session.reset();
    EXPECT_EQ(ending.count(), 1);
    EXPECT_FALSE(store->transferInProgress());
    // The demo store did not raise the mark, yet its end still signals once with the value false,
    // hence a list of one.
    EXPECT_EQ(marks, marked ? (QList<bool>{true, false}) : (QList<bool>{false}));
}

INSTANTIATE_TEST_SUITE_P(Store, TransferBeginning,
                         ::testing::Values(BeginCase{"Ready", Hold::none, false, true},
                                           BeginCase{"DemoStore", Hold::none, true, true},
                                           BeginCase{"AlreadyOpen", Hold::noFlag, false, false},
                                           BeginCase{"EphemeralStore", Hold::ephemeral, false, false},
                                           BeginCase{"UnreadableAccountFile", Hold::storageError, false, false},
                                           BeginCase{"WhileRefreshing", Hold::refreshing, false, false},
                                           BeginCase{"WhileSigningIn", Hold::signingIn, false, false}),
                         CaseName{});

TEST_F(StoreTransfer, ASessionThatOutlivesItsStoreLeavesItAlone)
{
    auto store = storeWithAccounts(1);
    std::unique_ptr<TransferSession> session = store->beginTransfer();
    ASSERT_TRUE(session);
    // The store goes first while the session is still open, so end has to cope with a store that
    // no longer exists and still count as ended.
    store.reset();
    session->end();
    EXPECT_TRUE(session->hasEnded());
}

// ---- Export ----

enum class Local { untouched, sameAccount, otherAccount, unreadable };

// Describes one export: the credential in the keyring, the state of the local Codex login, whether
// the keyring can be read, and the credential expected in the payload. An empty expected value
// means the account is exported without one, not that the export fails.
struct ExportCase {
    std::string name;
    Provider provider;
    std::optional<Credential> stored;
    Local local;
    bool keyringLocked;
    std::optional<Credential> expected;
    friend void PrintTo(const ExportCase &c, std::ostream *out) { *out << c.name; }
};

class ExportEntry : public StoreTransfer, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(ExportEntry, CarriesTheCredentialInItsExportForm)
{
    const ExportCase &c = GetParam();
    Account listed = account(1);
    listed.provider = c.provider;
    seed(u"accounts.json"_s, Account::writeList({listed}));
    auto store = makeStore();
    transfer = store->beginTransfer();
    if (c.stored)
        secrets.items.insert(key(listed.id), c.stored->write());
    // The item is there but reading it fails, which must look the same in the payload as a missing
    // credential.
    if (c.keyringLocked)
        secrets.failAll(Operation::read);
    // The local login expires at 1950000000 and the stored one at 1900000000, so the exported
    // expiry shows which of the two was used.
    if (c.local == Local::sameAccount)
        provider.onLocalCodex = [] {
            return ConnectedAccount{{.identity = u"identity-1"_s}, codexSession(u"identity-1"_s, 1950000000)};
        };
    if (c.local == Local::otherAccount)
        provider.onLocalCodex = [] {
            return ConnectedAccount{{.identity = u"someone-else"_s}, codexSession(u"someone-else"_s, 1950000000)};
        };
    // Local::unreadable: no local login is scripted, so reading it fails.

    const TransferPayload payload = finish(store->transferPayload({listed.id}));
    ASSERT_EQ(payload.entries.size(), 1);
    EXPECT_EQ(payload.entries[0].account, listed);
    EXPECT_EQ(json(payload.entries[0].credential), json(c.expected));
    // The local login is asked for in exactly those rows whose stored credential is linked.
    EXPECT_EQ(provider.calls.contains(u"localCodex"_s), c.local != Local::untouched);
}

// In the linked rows the same identity gives the later 1950000000, while another identity or a
// failed read falls back to the stored 1900000000. This keeps an account from leaving with the
// token of a different one. A Codex credential becomes the read-only form; a Claude one is carried
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Store, ExportEntry,
    ::testing::Values(
        ExportCase{"CodexReadOnly", Provider::codex, codexSession(u"identity-1"_s), Local::untouched, false,
                   exported(u"identity-1"_s, 1900000000)},
        ExportCase{"Claude", Provider::claude, claudeSession(), Local::untouched, false, claudeSession()},
        ExportCase{"LinkedLoginOfTheSameAccount", Provider::codex, codexSession(u"identity-1"_s, 1900000000, true),
                   Local::sameAccount, false, exported(u"identity-1"_s, 1950000000)},
        ExportCase{"LinkedLoginNowAnotherAccount", Provider::codex, codexSession(u"identity-1"_s, 1900000000, true),
                   Local::otherAccount, false, exported(u"identity-1"_s, 1900000000)},
        ExportCase{"LinkedLoginUnreadable", Provider::codex, codexSession(u"identity-1"_s, 1900000000, true),
                   Local::unreadable, false, exported(u"identity-1"_s, 1900000000)},
        ExportCase{"MissingCredential", Provider::codex, std::nullopt, Local::untouched, false, std::nullopt},
        ExportCase{"KeyringLocked", Provider::claude, claudeSession(), Local::untouched, true, std::nullopt}),
    CaseName{});

TEST_F(StoreTransfer, ExportTakesTheSelectedAccountsInListOrder)
{
    auto store = transferring(3);
    const QUuid unknown = QUuid::createUuid();
    // Asked for as 3, unknown, 1 and delivered as 1, 3: the store's own list decides the order,
    // and an identifier it does not know is dropped.
    const TransferPayload payload = finish(store->transferPayload({account(3).id, unknown, account(1).id}));
    QList<Account> taken;
    for (const TransferEntry &e : payload.entries)
        taken.append(e.account);
    EXPECT_EQ(taken, (QList<Account>{account(1), account(3)}));
    EXPECT_EQ(payload.format, u"Nuvora Accounts"_s);
    EXPECT_EQ(payload.version, 1);
    EXPECT_EQ(payload.createdAt, clock.now());

    // Dropping unknown identifiers stops short of an empty payload: with nothing left, or nothing
    // asked for, the export fails.
    EXPECT_EQ(failure(store->transferPayload({unknown})), Kind::invalidAccounts);
    EXPECT_EQ(failure(store->transferPayload({})), Kind::invalidAccounts);
    EXPECT_EQ(store->accounts().size(), 3);
    // Covers the failed attempts as well: no export may add, update or remove a keyring item.
    for (const auto &call : secrets.calls)
        EXPECT_EQ(call.first, Operation::read);
}

// ---- Merge ----

TEST_F(StoreTransfer, NothingNewMeansNothingReadOrWritten)
{
    auto store = transferring(2);
    // Not even read: a file that no longer matches does not matter here.
    writeAll(accountsPath(), "edited elsewhere");
    QSignalSpy lists(store.get(), &Store::accountsChanged);
    TransferEntry first = entry(Provider::codex, u"identity-1"_s, exported(u"identity-1"_s, 1900000000));
    TransferEntry second = entry(Provider::claude, u"identity-2"_s, std::nullopt);

    // Skipped counts entries rather than accounts: both identities are in the store already and
    // the first appears twice, which makes 3. With something to add, the edited file would have
    // stopped the merge with Kind::changed.
    const TransferMergePlan plan = finish(store->mergeTransfer(TransferPayload::make({first, second, first}, clock.now())));
    EXPECT_TRUE(plan.additions().isEmpty());
    EXPECT_EQ(plan.skipped(), 3);
    EXPECT_EQ(readAll(accountsPath()), "edited elsewhere");
    EXPECT_FALSE(QFileInfo::exists(backupFolder()));
    EXPECT_TRUE(secrets.calls.isEmpty());
    EXPECT_EQ(lists.count(), 0);
    EXPECT_EQ(store->accounts(), (QList<Account>{account(1), account(2)}));
}

TEST_F(StoreTransfer, TheFirstMergeCreatesAPrivateAccountFileWithoutBackup)
{
    auto store = transferring(0);
    const TransferEntry codex = entry(Provider::codex, u"new-1"_s, exported(u"new-1"_s, 1900000000));
    const TransferEntry bare = entry(Provider::claude, u"new-2:org"_s, std::nullopt);

    const TransferMergePlan plan = finish(store->mergeTransfer(TransferPayload::make({codex, bare}, clock.now())));
    ASSERT_EQ(store->accounts().size(), 2);
    EXPECT_EQ(store->accounts(), plan.merged());
    // The entry without a credential is added all the same and counted as needing a login, which
    // is why two accounts leave only one keyring item.
    EXPECT_EQ(plan.needsLogin(), 1);
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
    EXPECT_EQ(mode(accountsPath()), 0600);
    EXPECT_EQ(mode(folder()), 0700);
    // There was no earlier file to copy, so not even the backup folder is made.
    EXPECT_FALSE(QFileInfo::exists(backupFolder()));
    EXPECT_EQ(secrets.items.size(), 1);
    EXPECT_EQ(secrets.items.value(key(store->accounts()[0].id)), codex.credential->write());
    EXPECT_TRUE(leftovers().isEmpty());
}

// Another running copy touched the account file since this one read it.
struct ChangedCase {
    std::string name;
    int accounts;
    // A plain function pointer, so the lambdas in the table can capture nothing and get the path
    // as their argument.
    void (*tamper)(const QString &accountsPath);
    friend void PrintTo(const ChangedCase &c, std::ostream *out) { *out << c.name; }
};

class ChangedFile : public StoreTransfer, public ::testing::WithParamInterface<ChangedCase> {};

TEST_P(ChangedFile, StopsTheMergeBeforeAnythingIsWritten)
{
    auto store = transferring(GetParam().accounts);
    const QList<Account> accounts = store->accounts();
    GetParam().tamper(accountsPath());
    // Taken after the tampering, like the bytes, because the merge has to leave the other writer's
    // state in place and not bring back its own. Existence is kept apart so that a deleted file is
    // not mistaken for an empty one.
    const bool present = QFileInfo::exists(accountsPath());
    const QByteArray tampered = readAll(accountsPath());

    const TransferPayload incoming = TransferPayload::make(
        {entry(Provider::codex, u"new-1"_s, exported(u"new-1"_s, 1900000000))}, clock.now());
    EXPECT_EQ(failure(store->mergeTransfer(incoming)), Kind::changed);
    EXPECT_EQ(store->accounts(), accounts);
    EXPECT_TRUE(secrets.calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(backupFolder()));
    EXPECT_EQ(QFileInfo::exists(accountsPath()), present);
    EXPECT_EQ(readAll(accountsPath()), tampered);
}

// What another writer puts in place, with the folder it needs.
void put(const QString &path, const QByteArray &bytes)
{
    // A failed ASSERT ends only this helper, not the calling test, though the failure is still
    // recorded.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void writeList(const QString &path, const QList<Account> &accounts) { put(path, Account::writeList(accounts)); }

// EditedElsewhere keeps both accounts and changes one nickname, and ReplacedByALink keeps even the
// bytes the same. So neither the identifiers nor the contents alone are enough to notice that the
// file has changed.
INSTANTIATE_TEST_SUITE_P(
    Store, ChangedFile,
    ::testing::Values(
        ChangedCase{"AppearedBeforeTheFirstMerge", 0,
                    [](const QString &path) { writeList(path, {StoreFixture::account(5)}); }},
        ChangedCase{"EditedElsewhere", 2,
                    [](const QString &path) {
                        Account renamed = StoreFixture::account(1);
                        renamed.nickname = u"改过"_s;
                        writeList(path, {renamed, StoreFixture::account(2)});
                    }},
        ChangedCase{"Deleted", 2, [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }},
        ChangedCase{"NotAnAccountList", 2, [](const QString &path) { put(path, "{"); }},
        ChangedCase{"ReplacedByALink", 2,
                    [](const QString &path) {
                        ASSERT_TRUE(QFile::rename(path, path + u".real"_s));
                        ASSERT_TRUE(QFile::link(path + u".real"_s, path));
                    }}),
    CaseName{});

// A failure inside the commit removes every credential it stored, newest first.
enum class Trouble { refuseSecondInsert, fileEditedDuringCommit };

struct RollbackCase {
    std::string name;
    int accounts;
    Trouble trouble;
    Kind expected;
    // The whole keyring traffic in order, in the form keyringCalls gives, so a forgotten removal
    // and a needless one both fail the test.
    QStringList calls;
    friend void PrintTo(const RollbackCase &c, std::ostream *out) { *out << c.name; }
};

class Rollback : public StoreTransfer, public ::testing::WithParamInterface<RollbackCase> {};

TEST_P(Rollback, LeavesTheKeyringAndTheFileAsTheyWere)
{
    const RollbackCase &c = GetParam();
    auto store = transferring(c.accounts);
    const QList<Account> accounts = store->accounts();
    const QByteArray original = readAll(accountsPath());
    const QByteArray otherWriter = Account::writeList({account(7)});
    QSignalSpy lists(store.get(), &Store::accountsChanged);
    int adds = 0;
    // A nullopt lets the operation go on as usual, while a returned outcome takes its place.
    secrets.intercept = [&](Operation operation, const QString &) -> std::optional<SecretBackend::Outcome> {
        if (operation != Operation::add)
            return std::nullopt;
        ++adds;
        if (c.trouble == Trouble::refuseSecondInsert && adds == 2)
            return SecretBackend::Outcome::failure;
        // The edit lands during the first insert, after the merge has checked the file and taken
        // its backup but before it writes the new list. A check at the start alone would miss it
        // and overwrite the other writer's accounts.
        if (c.trouble == Trouble::fileEditedDuringCommit && adds == 1)
            writeList(accountsPath(), {account(7)});
        return std::nullopt;
    };

    const TransferPayload incoming = TransferPayload::make(
        {entry(Provider::codex, u"new-1"_s, exported(u"new-1"_s, 1900000000)),
         entry(Provider::claude, claudeIdentity(u"user-2"_s), claudeSession()),
         entry(Provider::codex, u"new-3"_s, exported(u"new-3"_s, 1900000000))},
        clock.now());
    EXPECT_EQ(failure(store->mergeTransfer(incoming)), c.expected);
    EXPECT_EQ(keyringCalls(), c.calls);
    EXPECT_TRUE(secrets.items.isEmpty());
    EXPECT_EQ(store->accounts(), accounts);
    EXPECT_EQ(lists.count(), 0);
    // In the edited case the other writer's list must survive: rolling back undoes the merge's own
    // steps and does not put the older file back.
    EXPECT_EQ(readAll(accountsPath()), c.trouble == Trouble::fileEditedDuringCommit ? otherWriter : original);
    EXPECT_TRUE(leftovers().isEmpty());
    // The backup taken before the first insert stays, byte for byte.
    if (c.accounts > 0) {
        ASSERT_EQ(backups().size(), 1);
        EXPECT_EQ(readAll(QDir(backupFolder()).filePath(backups()[0])), original);
    } else {
        EXPECT_FALSE(QFileInfo::exists(backupFolder()));
    }
}

// A refused insert is recorded but stores nothing, so the first row goes add 1, add 2, remove 1,
// and the third entry is not tried. The edited file is noticed after the inserts, so the other
// rows undo 3, 2 and 1.
INSTANTIATE_TEST_SUITE_P(
    Store, Rollback,
    ::testing::Values(RollbackCase{"KeyringRefusesTheSecondOfThree", 3, Trouble::refuseSecondInsert,
                                   Kind::saveFailed, {u"add 1"_s, u"add 2"_s, u"remove 1"_s}},
                      RollbackCase{"FileEditedWhileInserting", 3, Trouble::fileEditedDuringCommit, Kind::changed,
                                   {u"add 1"_s, u"add 2"_s, u"add 3"_s, u"remove 3"_s, u"remove 2"_s, u"remove 1"_s}},
                      RollbackCase{"FileAppearedWhileInserting", 0, Trouble::fileEditedDuringCommit, Kind::changed,
                                   {u"add 1"_s, u"add 2"_s, u"add 3"_s, u"remove 3"_s, u"remove 2"_s,
                                    u"remove 1"_s}}),
    CaseName{});

TEST_F(StoreTransfer, ASuccessfulMergeAppendsInPayloadOrderAfterABackup)
{
    auto store = transferring(3);
    const QByteArray original = readAll(accountsPath());
    // Set beforehand so the end of the test can tell that a successful merge neither clears nor
    // replaces it.
    store->setMessage(u"earlier notice"_s);
    const TransferEntry codex = entry(Provider::codex, u"new-1"_s, exported(u"new-1"_s, 1900000000));
    // Sits between the two new entries to show that a skipped one leaves no gap: the additions
    // land at index 3 and 4.
    const TransferEntry duplicate = entry(Provider::claude, u"identity-2"_s, std::nullopt);
    const TransferEntry claude = entry(Provider::claude, claudeIdentity(u"user-2"_s, orgB), claudeSession(orgB));

    const TransferMergePlan plan = finish(store->mergeTransfer(TransferPayload::make({codex, duplicate, claude}, clock.now())));
    EXPECT_EQ(plan.skipped(), 1);
    EXPECT_EQ(names(store->accounts()),
              (QStringList{u"identity-1"_s, u"identity-2"_s, u"identity-3"_s, u"new-1"_s,
                           claudeIdentity(u"user-2"_s, orgB)}));
    EXPECT_EQ(store->accounts(), plan.merged());
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
    EXPECT_EQ(mode(accountsPath()), 0600);

    const QUuid codexId = store->accounts()[3].id;
    const QUuid claudeId = store->accounts()[4].id;
    EXPECT_NE(codexId, codex.account.id); // never the other computer's identifier
    EXPECT_EQ(secrets.items.value(key(codexId)), codex.credential->write());
    EXPECT_EQ(secrets.items.value(key(claudeId)), claude.credential->write());
    EXPECT_EQ(secrets.items.size(), 2);

    ASSERT_EQ(backups().size(), 1);
    // The name carries a UUID in upper case, grouped 8-4-4-4-12; the repeated part of the pattern
    // stands for the three groups of four.
    EXPECT_TRUE(QRegularExpression(u"^accounts-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json$"_s)
                    .match(backups()[0])
                    .hasMatch());
    const QString backup = QDir(backupFolder()).filePath(backups()[0]);
    EXPECT_EQ(readAll(backup), original);
    EXPECT_EQ(mode(backup), 0600);
    EXPECT_EQ(mode(backupFolder()), 0700);
    EXPECT_TRUE(leftovers().isEmpty());

    // The sheet owns the flag and the refreshes; the notice is left alone.
    EXPECT_TRUE(store->transferInProgress());
    EXPECT_EQ(store->message(), u"earlier notice"_s);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(store->refreshing().isEmpty());
}

// Against the Secret Service of the session: ./test.sh runs an unlocked GNOME Keyring.
class KeyringTransfer : public StoreTransfer {
protected:
    void SetUp() override
    {
        StoreTransfer::SetUp();
        // Skipping here keeps the test body from running, but GoogleTest still calls TearDown,
        // which then finds added empty and does nothing.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no D-Bus session: run through ./test.sh";
    }

    void TearDown() override
    {
        // The desktop keyring outlives the test, so the items the merge stored are removed one by
        // one, also after a failed check.
        for (const QUuid &id : std::as_const(added))
            runTask(keyring.remove(key(id)));
    }

    SecretServiceBackend keyring{QDBusConnection::sessionBus()};
    QList<QUuid> added;
};

TEST_F(KeyringTransfer, MergesIntoTheDesktopKeyring)
{
    seed(u"accounts.json"_s, Account::writeList({account(1)}));
    const std::unique_ptr<Store> store = makeStoreOver(keyring);
    const std::unique_ptr<TransferSession> begun = store->beginTransfer();
    ASSERT_TRUE(store->transferInProgress());
    const TransferEntry codex = entry(Provider::codex, u"new-1"_s, exported(u"new-1"_s, 1900000000));
    const TransferEntry claude = entry(Provider::claude, claudeIdentity(u"user-2"_s), claudeSession());

    const TransferMergePlan plan = finish(store->mergeTransfer(TransferPayload::make({codex, claude}, clock.now())));
    // Recorded before the fatal check below can end the test, so TearDown knows what to remove.
    for (const TransferEntry &addition : plan.additions())
        added.append(addition.account.id);
    ASSERT_EQ(added.size(), 2);
    const Vault vault(keyring);
    // Read back through a separate Vault, so the credentials come from the keyring itself and not
    // from anything the store holds.
    EXPECT_EQ(finish(vault.load(added[0])).write(), codex.credential->write());
    EXPECT_EQ(finish(vault.load(added[1])).write(), claude.credential->write());
    EXPECT_EQ(names(store->accounts()), (QStringList{u"identity-1"_s, u"new-1"_s, claudeIdentity(u"user-2"_s)}));
    EXPECT_EQ(Account::readList(readAll(accountsPath())), store->accounts());
    EXPECT_EQ(backups().size(), 1);
}

} // namespace
