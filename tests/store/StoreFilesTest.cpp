#include "StoreFixture.h"

#include "store/TransferSession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace nuvora;
using namespace nuvora::test;
using namespace Qt::StringLiterals;

namespace {

using StoreFiles = StoreFixture;

const QString unreadableAccounts = u"账号记录无法读取，原文件已保留。请勿重复覆盖，联系维护者检查。"_s;
const QString linkedAccounts =
    u"账号记录文件 accounts.json 是一个符号链接，Nuvora 不会经由链接读写账号记录，原链接已保留。请将它换成普通文件后重新打开 Nuvora。"_s;
const QString linkedPreferences =
    u"设置文件 preferences.json 是一个符号链接，Nuvora 不会经由链接读写设置。请将它换成普通文件。"_s;

TEST_F(StoreFiles, AFreshFolderStartsEmptyAndTheFirstSaveMakesItPrivate)
{
    auto store = makeStore();
    EXPECT_EQ(store->settings(), Preferences{});
    EXPECT_EQ(store->settings(), (Preferences{5, true, Appearance::system, false}));
    EXPECT_TRUE(store->accounts().isEmpty());
    EXPECT_FALSE(store->storageError());
    EXPECT_EQ(store->directory(), folder());
    EXPECT_FALSE(QFileInfo::exists(path(u"share"_s))); // nothing is made before the first save

    store->setAccounts({account(1), account(2)});
    store->persist();
    EXPECT_EQ(mode(path(u"share"_s)), 0700);
    EXPECT_EQ(mode(folder()), 0700);
    EXPECT_EQ(mode(accountsPath()), 0600);
    EXPECT_FALSE(QFileInfo::exists(preferencesPath()));

    store->setSettings(Preferences{15, false, Appearance::dark, true});
    EXPECT_EQ(mode(preferencesPath()), 0600);
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{u"accounts.json"_s, u"preferences.json"_s})); // no temporary file left

    auto reopened = makeStore();
    EXPECT_EQ(reopened->accounts(), (QList<Account>{account(1), account(2)}));
    EXPECT_EQ(reopened->settings(), (Preferences{15, false, Appearance::dark, true}));
}

TEST_F(StoreFiles, AnExistingFolderKeepsItsPermissionAndAReplacedFileBecomesPrivate)
{
    seed(u"preferences.json"_s, "{}");
    ASSERT_TRUE(QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                    | QFile::ReadGroup | QFile::ExeGroup));
    ASSERT_TRUE(QFile::setPermissions(preferencesPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    auto store = makeStore();
    store->setSettings(store->settings());
    EXPECT_EQ(mode(folder()), 0750);
    EXPECT_EQ(mode(preferencesPath()), 0600);
}

struct PreferencesCase {
    std::string name;
    QByteArray file;
    Preferences expected;

    friend void PrintTo(const PreferencesCase &c, std::ostream *out) { *out << c.name; }
};

class PreferencesFile : public StoreFixture, public ::testing::WithParamInterface<PreferencesCase> {};

// Whatever the file holds, the store starts and leaves the file as it was.
TEST_P(PreferencesFile, ReadsWithSilentFallback)
{
    seed(u"preferences.json"_s, GetParam().file);
    auto store = makeStore();
    EXPECT_EQ(store->settings(), GetParam().expected);
    EXPECT_FALSE(store->message());
    store->persist(); // the account list is saved apart
    EXPECT_EQ(readAll(preferencesPath()), GetParam().file);
}

INSTANTIATE_TEST_SUITE_P(
    Store, PreferencesFile,
    ::testing::Values(
        PreferencesCase{"Complete", R"({"refreshMinutes":10,"hideEmail":false,"appearance":"dark","compactIcon":true})",
                        {10, false, Appearance::dark, true}},
        PreferencesCase{"UnknownIntervalReadsAsFive",
                        R"({"refreshMinutes":7,"hideEmail":false,"appearance":"light","compactIcon":false})",
                        {5, false, Appearance::light, false}},
        PreferencesCase{"NegativeInterval",
                        R"({"refreshMinutes":-1,"hideEmail":true,"appearance":"system","compactIcon":true})",
                        {5, true, Appearance::system, true}},
        PreferencesCase{"UnknownAppearanceFollowsTheDesktop",
                        R"({"extra":1,"compactIcon":false,"appearance":"neon","hideEmail":false,"refreshMinutes":1})",
                        {1, false, Appearance::system, false}},
        PreferencesCase{"AMissingKeyMeansAllDefaults", R"({"refreshMinutes":15,"hideEmail":false,"appearance":"dark"})",
                        {}},
        PreferencesCase{"AWrongKindMeansAllDefaults",
                        R"({"refreshMinutes":15,"hideEmail":0,"appearance":"dark","compactIcon":false})", {}},
        PreferencesCase{"AFractionalInterval",
                        R"({"refreshMinutes":3.5,"hideEmail":false,"appearance":"dark","compactIcon":false})", {}},
        PreferencesCase{"NullMember", R"({"refreshMinutes":3,"hideEmail":null,"appearance":"dark","compactIcon":false})",
                        {}},
        PreferencesCase{"NotJson", "refreshMinutes=3", {}}, PreferencesCase{"Empty", "", {}},
        PreferencesCase{"AnArray", "[]", {}}),
    CaseName{});

// An appearance the file names that this version does not know, or spells otherwise,
// follows the desktop and goes back into the file as it was whenever the desktop's is
// the appearance saved; a forced one is saved by its name.
TEST_F(StoreFiles, AnAppearanceItDoesNotKnowIsWrittenBackAsItWas)
{
    for (const QString &text : {u"neon"_s, u"Dark"_s, u" light"_s, QString()}) {
        const QByteArray file = R"({"refreshMinutes":3,"hideEmail":true,"appearance":")" + text.toUtf8()
                                + R"(","compactIcon":false})";
        seed(u"preferences.json"_s, file);
        auto store = makeStore();
        EXPECT_EQ(store->settings().appearance, Appearance::system) << text.toStdString();

        store->setSettings(store->settings());
        EXPECT_EQ(Preferences::read(readAll(preferencesPath())).appearanceText, text) << text.toStdString();

        Preferences light = store->settings();
        light.appearance = Appearance::light;
        store->setSettings(light);
        EXPECT_EQ(Preferences::read(readAll(preferencesPath())).appearanceText, u"light"_s);
        light.appearance = Appearance::system;
        store->setSettings(light);
        EXPECT_EQ(Preferences::read(readAll(preferencesPath())).appearanceText, text) << text.toStdString();
    }
}

struct UnreadableCase {
    std::string name;
    QByteArray file;

    friend void PrintTo(const UnreadableCase &c, std::ostream *out) { *out << c.name; }
};

class UnreadableAccountFile : public StoreFixture, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableAccountFile, IsKeptByteForByteWhilePreferencesAreStillSaved)
{
    seed(u"accounts.json"_s, GetParam().file);
    auto store = makeStore();
    EXPECT_TRUE(store->accounts().isEmpty());
    EXPECT_EQ(store->storageError(), u"账号记录无法读取，原文件已保留。请勿重复覆盖，联系维护者检查。"_s);

    store->persist();
    store->setSettings(Preferences{3, false, Appearance::light, false});
    store->rename(account(1).id, u"x"_s);
    store->setAccounts({account(1)}); // even a list that reached memory is not written
    store->rename(account(1).id, u"renamed"_s);
    store->persist();

    EXPECT_EQ(readAll(accountsPath()), GetParam().file);
    EXPECT_EQ(store->accounts().first().nickname, u"renamed"_s);
    EXPECT_EQ(makeStore()->settings(), (Preferences{3, false, Appearance::light, false}));
    EXPECT_FALSE(store->message());
    EXPECT_TRUE(store->storageError());
}

INSTANTIATE_TEST_SUITE_P(
    Store, UnreadableAccountFile,
    ::testing::Values(UnreadableCase{"NotJson", "accounts: none"}, UnreadableCase{"AnObject", "{}"},
                      UnreadableCase{"Empty", ""},
                      // One bad element fails the whole list.
                      UnreadableCase{"OneBadAccount", Account::writeList({StoreFixture::account(1)}).chopped(1)
                                                          + R"(,{"id":"x"}])"}),
    CaseName{});


// Whatever sits in place of either file must neither hold up the start nor fill the
// memory, and must stay exactly as it was.
struct HostileCase {
    std::string name;
    std::function<bool(const QString &path)> make;
    // A link is refused as such, and the notice says so.
    bool link = false;

    friend void PrintTo(const HostileCase &c, std::ostream *out) { *out << c.name; }
};

const HostileCase hostileCases[] = {
    // Opening one for reading would wait for a writer forever.
    {"Fifo", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }},
    // Reading one never ends.
    {"LinkToDevZero", [](const QString &path) { return QFile::link(u"/dev/zero"_s, path); }, true},
    {"Folder", [](const QString &path) { return QDir().mkpath(path); }},
    {"FiftyMegabytes",
     [](const QString &path) {
         QFile file(path);
         return file.open(QIODevice::WriteOnly) && file.write("[") == 1 && file.resize(50 * 1024 * 1024);
     }},
};

// What sits at a path, to compare before and after: its kind, a link's target, a
// file's size and content.
QByteArray fingerprint(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "missing";
    const QByteArray kind = QByteArray::number(st.st_mode & S_IFMT) + ' ' + QByteArray::number(qint64(st.st_size));
    if (S_ISLNK(st.st_mode))
        return kind + " -> " + QFile::encodeName(QFile::symLinkTarget(path));
    if (!S_ISREG(st.st_mode))
        return kind;
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return kind + " unreadable";
    return kind + ' ' + hash.result().toHex();
}

class HostileFile : public StoreFixture,
                    public ::testing::WithParamInterface<std::tuple<const char *, HostileCase>> {};

TEST_P(HostileFile, ReadsAsUnreadableAndIsLeftExactlyAsItWas)
{
    const QString name = QString::fromLatin1(std::get<0>(GetParam()));
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(std::get<1>(GetParam()).make(file(name)));
    const QByteArray before = fingerprint(file(name));

    auto store = makeStore(); // returns at once: nothing waits for a writer or an end of file
    if (name == u"accounts.json"_s) {
        EXPECT_EQ(store->storageError(), std::get<1>(GetParam()).link ? linkedAccounts : unreadableAccounts);
        EXPECT_TRUE(store->accounts().isEmpty());
        // Never written over, whatever reaches the list.
        store->setAccounts({account(1)});
        store->rename(account(1).id, u"renamed"_s);
        store->persist();
    } else {
        EXPECT_FALSE(store->storageError());
        EXPECT_EQ(store->settings(), Preferences{});
        store->setAccounts({account(1)});
        store->persist(); // the account list is saved apart
    }
    EXPECT_FALSE(store->message());
    EXPECT_EQ(fingerprint(file(name)), before);
}

INSTANTIATE_TEST_SUITE_P(Store, HostileFile,
                         ::testing::Combine(::testing::Values("accounts.json", "preferences.json"),
                                            ::testing::ValuesIn(hostileCases)),
                         [](const auto &instance) {
                             const std::string name = std::get<0>(instance.param);
                             return name.substr(0, name.find('.')) + std::get<1>(instance.param).name;
                         });

struct LinkCase {
    std::string name;
    QString file;
    // The link is in place before the store starts; else it replaces the file after.
    bool atStart = true;
    // Where the link points: a file holding a good copy, else nowhere.
    bool dangling = false;

    friend void PrintTo(const LinkCase &c, std::ostream *out) { *out << c.name; }
};

class LinkedFile : public StoreFixture, public ::testing::WithParamInterface<LinkCase> {};

// A file of the folder that is a symbolic link is read as it would be written: not at
// all. The notice names the link, and nothing is lost: neither the link nor what it
// points to changes, and no save is reported as done.
TEST_P(LinkedFile, IsNamedAndNeitherReadNorWritten)
{
    const LinkCase &c = GetParam();
    const bool accounts = c.file == u"accounts.json"_s;
    const QByteArray good = accounts ? Account::writeList({account(1)}) : Preferences{10, false, Appearance::dark, true}.write();
    const QString target = path(u"elsewhere.json"_s);
    if (!c.dangling)
        writeAll(target, good);
    const auto makeLink = [&] {
        QFile::remove(file(c.file));
        ASSERT_TRUE(QFile::link(target, file(c.file)));
    };
    seed(c.file, good);
    if (c.atStart)
        makeLink();
    auto store = makeStore();
    if (!c.atStart)
        makeLink();
    const QByteArray link = fingerprint(file(c.file));

    if (accounts) {
        if (c.atStart) {
            EXPECT_EQ(store->storageError(), linkedAccounts);
            EXPECT_TRUE(store->accounts().isEmpty());
        } else {
            store->rename(account(1).id, u"renamed"_s);
            EXPECT_EQ(store->message(), linkedAccounts);
        }
    } else {
        EXPECT_EQ(store->settings(), (c.atStart ? Preferences{} : Preferences{10, false, Appearance::dark, true}));
        store->setSettings(Preferences{1, true, Appearance::light, false});
        EXPECT_EQ(store->message(), linkedPreferences);
    }
    store->persist();
    EXPECT_EQ(fingerprint(file(c.file)), link);
    EXPECT_EQ(readAll(target), c.dangling ? QByteArray() : good);
}

INSTANTIATE_TEST_SUITE_P(
    Store, LinkedFile,
    ::testing::Values(LinkCase{"AccountsAtStart", u"accounts.json"_s},
                      LinkCase{"AccountsDangling", u"accounts.json"_s, true, true},
                      LinkCase{"AccountsAfterStart", u"accounts.json"_s, false},
                      LinkCase{"PreferencesAtStart", u"preferences.json"_s},
                      LinkCase{"PreferencesAfterStart", u"preferences.json"_s, false}),
    CaseName{});

// A write killed midway leaves its temporary file; the next start removes it, and
// only it.
TEST_F(StoreFiles, LeftoverTemporaryFilesGoAtStart)
{
    const QString backups = file(u"Import Backups"_s);
    ASSERT_TRUE(QDir().mkpath(backups));
    const QString leftover = u".nuvora-write-0A1B2C3D-0000-4000-8000-000000000001"_s;
    const QStringList kept{u".nuvora-write-notes"_s, u".nuvora-write-0a1b2c3d-0000-4000-8000-000000000001"_s,
                           u"accounts.json"_s};
    for (const QString &folderPath : {folder(), backups}) {
        for (const QString &name : kept + QStringList{leftover})
            writeAll(QDir(folderPath).filePath(name), Account::writeList({}));
    }

    makeStore(false, true);
    makeStore(true);
    for (const QString &folderPath : {folder(), backups})
        EXPECT_TRUE(QFileInfo::exists(QDir(folderPath).filePath(leftover))); // not by an ephemeral store

    makeStore();
    for (const QString &folderPath : {folder(), backups}) {
        QStringList left = QDir(folderPath).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QStringList expected = kept;
        expected.sort();
        EXPECT_EQ(left, expected);
    }
}

TEST_F(StoreFiles, FailedSavesKeepMemoryAndSayWhy)
{
    writeAll(path(u"share"_s), "a file where the folder should be");
    auto store = makeStore();
    store->setAccounts({account(1)});
    store->persist();
    EXPECT_EQ(store->message(), u"账号记录保存失败，请检查本机磁盘权限。"_s);
    EXPECT_EQ(store->accounts(), QList<Account>{account(1)});

    store->setSettings(Preferences{1, true, Appearance::system, false});
    EXPECT_EQ(store->message(), u"设置保存失败，请检查本机磁盘权限。"_s);
    EXPECT_EQ(store->settings().refreshMinutes, 1);
}

TEST_F(StoreFiles, AnAccountThatCannotBeEncodedLeavesTheFileAsItWas)
{
    auto store = storeWithAccounts(1);
    const QByteArray before = readAll(accountsPath());
    Account broken = account(2);
    broken.nextAttemptAt = Timestamp{qInf()};
    store->setAccounts({account(1), broken});
    store->persist();
    EXPECT_EQ(store->message(), u"账号记录保存失败，请检查本机磁盘权限。"_s);
    EXPECT_EQ(readAll(accountsPath()), before);
}

// Every assignment is announced, also one that changes nothing, so that views and
// the timer always hear of it; assigning the preferences always saves them.
TEST_F(StoreFiles, EveryAssignmentIsAnnouncedAndSettingsAreSavedEachTime)
{
    auto store = makeStore();
    QSignalSpy accounts(store.get(), &Store::accountsChanged);
    QSignalSpy refreshing(store.get(), &Store::refreshingChanged);
    QSignalSpy loginProvider(store.get(), &Store::loginProviderChanged);
    QSignalSpy message(store.get(), &Store::messageChanged);
    QSignalSpy selection(store.get(), &Store::selectionChanged);
    QSignalSpy settings(store.get(), &Store::settingsChanged);
    QSignalSpy transfer(store.get(), &Store::transferInProgressChanged);
    for (int i = 0; i < 2; ++i) {
        store->setAccounts({});
        store->setRefreshing({});
        store->setLoginProvider(std::nullopt);
        store->setMessage(std::nullopt);
        store->setSelection(SettingsPage::accounts);
        // The transfer mark is the store's own: its begin and its end are announced.
        store->beginTransfer()->end();
    }
    for (QSignalSpy *spy : {&accounts, &refreshing, &loginProvider, &message, &selection})
        EXPECT_EQ(spy->count(), 2);
    EXPECT_EQ(transfer.count(), 4);
    EXPECT_EQ(store->selection(), SettingsPage::accounts);

    store->setSettings(store->settings());
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(readAll(preferencesPath()), Preferences{}.write());
    QFile::remove(preferencesPath());
    store->setSettings(store->settings());
    EXPECT_EQ(settings.count(), 2);
    EXPECT_TRUE(QFileInfo::exists(preferencesPath()));
}

} // namespace
