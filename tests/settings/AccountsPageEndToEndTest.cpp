// The accounts page in the settings window, on the real store, the in-memory keyring
// and a provider that answers from a script but adopts the local Codex login from a
// real file in the test's home folder: every step the user takes reaches the account
// file on disk.
#include "AccountsPageFixture.h"
#include "support/AsyncResult.h"

#include "kit/Alert.h"
#include "kit/DestructiveButton.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraIconButton.h"
#include "kit/NuvoraPlainButton.h"
#include "kit/TextLabel.h"
#include "services/NetworkProviderService.h"
#include "services/SafeTransport.h"
#include "services/Vault.h"
#include "settings/SettingsSignInCard.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

// An unsigned token whose payload is `claims`.
QString unsignedToken(const QJsonObject &claims)
{
    return u"eyJhbGciOiJub25lIn0."_s
           + QString::fromLatin1(QJsonDocument(claims).toJson(QJsonDocument::Compact)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
           + u".c2ln"_s;
}

class AccountsPageEndToEnd : public test::AccountsPageFixture {
protected:
    void SetUp() override
    {
        AccountsPageFixture::SetUp();
        // The command-line tool's own login, as it leaves it in the home folder.
        const QJsonObject tokens{{u"access_token"_s, u"local-access"_s},
                                 {u"id_token"_s, unsignedToken({{u"email"_s, u"local.user@example.com"_s}})},
                                 {u"account_id"_s, u"acct-local"_s}};
        ASSERT_TRUE(QDir().mkpath(path(u"home/.codex"_s)));
        writeAll(path(u"home/.codex/auth.json"_s),
                 QJsonDocument(QJsonObject{{u"auth_mode"_s, u"chatgpt"_s}, {u"tokens"_s, tokens}}).toJson());
        provider.onLocalCodex = [this] { return local.localCodex(); };
        provider.onCodexUsage = [this](const Credential &) {
            return UsageSnapshot{.windows = {{u"5h"_s, u"5 小时额度"_s, used, std::nullopt}},
                                 .plan = u"Plus"_s,
                                 .fetchedAt = clock.now()};
        };
    }

    QList<Account> onDisk() const { return Account::readList(readAll(accountsPath())); }

    double used = 20;
    SafeTransport transport{TransportConfig{}, clock};
    NetworkProviderService local{transport, localConfig(), clock};

private:
    ProviderConfig localConfig() const
    {
        ProviderConfig config = ProviderConfig::defaults();
        config.homeFolder = path(u"home"_s);
        return config;
    }
};

TEST_F(AccountsPageEndToEnd, ConnectRefreshRenameMoveAndRemoveTheLocalLogin)
{
    // One Claude account is listed already.
    storeWith({account(2)});
    SettingsScreen &settings = showScreen();
    ASSERT_TRUE(test::activate(&settings));

    // Connect: the account is listed, saved, its credential kept, and read once.
    page->signInCard()->connectButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(page->rows().size(), 2);
    SettingsAccountRow *row = page->rows()[1];
    const QUuid id = row->id();
    EXPECT_EQ(row->identityLine()->text(), u"Codex · lo•••@example.com"_s);
    ASSERT_EQ(onDisk().size(), 2);
    EXPECT_EQ(onDisk()[1].id, id);
    EXPECT_EQ(onDisk()[1].identity, u"acct-local"_s);
    EXPECT_EQ(onDisk()[1].source, u"连接本机 Codex"_s);
    EXPECT_TRUE(test::finish(Vault(secrets).load(id)).linkedCodex);
    ASSERT_TRUE(onDisk()[1].snapshot);
    EXPECT_EQ(onDisk()[1].snapshot->windows[0].usedPercent, 20);

    // Refresh: a new reading reaches the file.
    clock.advance(120);
    used = 55;
    ASSERT_TRUE(row->refreshButton()->isEnabled());
    row->refreshButton()->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(onDisk()[1].snapshot);
    EXPECT_EQ(onDisk()[1].snapshot->windows[0].usedPercent, 55);
    EXPECT_EQ(onDisk()[1].snapshot->fetchedAt, clock.now());

    // Rename, keystroke by keystroke.
    row->nicknameField()->setFocus();
    type(row->nicknameField(), u"本机"_s);
    EXPECT_EQ(onDisk()[1].nickname, u"本机"_s);

    // Move it to the top.
    row->moveUpButton()->click();
    EXPECT_EQ(page->rows()[0], row);
    ASSERT_EQ(onDisk().size(), 2);
    EXPECT_EQ(onDisk()[0].id, id);
    EXPECT_EQ(onDisk()[1].id, account(2).id);

    // Remove it: the window asks first, and only "移除" removes.
    row->removeButton()->click();
    Alert *alert = settings.removalAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(settings.removing()->id, id);
    EXPECT_EQ(onDisk().size(), 2);
    alert->actionButton()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(onDisk().size(), 1);
    EXPECT_EQ(onDisk()[0].id, account(2).id);
    EXPECT_EQ(page->rows().size(), 1);
    EXPECT_THROW(test::finish(Vault(secrets).load(id)), NuvoraError);
}

} // namespace
} // namespace nuvora
