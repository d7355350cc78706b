#pragma once

#include "store/Store.h"
#include "support/CaseName.h"
#include "support/FakeClock.h"
#include "support/FakeLoginItem.h"
#include "support/FakeProviderService.h"
#include "support/MemorySecretBackend.h"
#include "support/TempDir.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace nuvora::test {

// A store over a temporary application folder, an in-memory keyring, a still
// clock and a login item in memory.
class StoreFixture : public TempDirTest {
protected:
    // Nested, so that the first save has to create a parent folder too.
    QString folder() const { return path(QStringLiteral("share/Nuvora")); }
    QString file(const QString &name) const { return QDir(folder()).filePath(name); }
    QString accountsPath() const { return file(QStringLiteral("accounts.json")); }
    QString preferencesPath() const { return file(QStringLiteral("preferences.json")); }

    std::unique_ptr<Store> makeStore(bool demo = false, bool ephemeral = false)
    {
        return std::make_unique<Store>(StoreParts{.paths = {folder(), path(QStringLiteral("config")),
                                                            path(QStringLiteral("home"))},
                                                  .secrets = secrets,
                                                  .clock = clock,
                                                  .loginItem = loginItem,
                                                  .provider = provider,
                                                  .makeLogin = makeLogin,
                                                  .newId = [this] { return nextId(); },
                                                  .refreshRequested = refreshRequested},
                                       demo, ephemeral);
    }

    // A store of this fixture's files, clock and providers over another keyring than
    // the in-memory one, as the program makes it.
    std::unique_ptr<Store> makeStoreOver(SecretBackend &keyring)
    {
        return std::make_unique<Store>(StoreParts{.paths = {folder(), path(QStringLiteral("config")),
                                                            path(QStringLiteral("home"))},
                                                  .secrets = keyring,
                                                  .clock = clock,
                                                  .loginItem = loginItem,
                                                  .provider = provider},
                                       false, false);
    }

    // Writes the files a previous run would have left.
    void seed(const QString &name, const QByteArray &bytes)
    {
        ASSERT_TRUE(QDir().mkpath(folder()));
        writeAll(file(name), bytes);
    }

public:
    // The n-th sample account; its identifier ends in n.
    static Account account(int n, const std::optional<QString> &error = std::nullopt)
    {
        Account made{.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))),
                     .provider = n % 2 ? Provider::codex : Provider::claude,
                     .identity = QStringLiteral("identity-%1").arg(n),
                     .email = QStringLiteral("user%1@example.com").arg(n),
                     .nickname = {},
                     .source = QStringLiteral("test")};
        made.error = error;
        return made;
    }

protected:
    // A store whose account file holds `count` accounts, written by hand with
    // extra blanks so that any rewrite shows in its bytes.
    std::unique_ptr<Store> storeWithAccounts(int count)
    {
        QList<Account> accounts;
        for (int n = 1; n <= count; ++n)
            accounts.append(account(n));
        seed(QStringLiteral("accounts.json"), Account::writeList(accounts) + "\n\n");
        return makeStore();
    }

    QUuid nextId() { return QUuid::fromString(QStringLiteral("10000000-0000-4000-8000-%1").arg(++m_ids, 12, 10, QLatin1Char('0'))); }

    static QStringList names(const QList<Account> &accounts)
    {
        QStringList result;
        for (const Account &a : accounts)
            result.append(a.identity);
        return result;
    }

    MemorySecretBackend secrets;
    FakeClock clock;
    FakeLoginItem loginItem;
    FakeProviderService provider;
    // Handed to the stores made after they are set.
    std::function<std::unique_ptr<LoginFlow>(Provider)> makeLogin;
    std::function<void(const QUuid &)> refreshRequested;

private:
    int m_ids = 0;
};

} // namespace nuvora::test
