#pragma once

#include "StoreFixture.h"

#include "core/Json.h"
#include "services/SecretServiceBackend.h"
#include "support/FakeSecretService.h"
#include "support/PrivateBus.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace nuvora::test {

inline const QString keyringText = QStringLiteral("无法访问系统密钥环，稍后自动重试。");
inline constexpr int accountCount = 20;
inline constexpr int patience = 120'000;

// The store over the real Secret Service client, against a Secret Service of the
// test's own on a private bus that answers slowly or stays locked behind its unlock
// prompt, as a keyring waiting for its password at login does.
class KeyringStoreFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        ASSERT_TRUE(bus.isRunning());
        ASSERT_TRUE(service.isRunning());
        provider.onCodexUsage = [this](const Credential &) {
            return UsageSnapshot{.windows = {{QStringLiteral("5h"), QStringLiteral("5 小时额度"), 42, std::nullopt}}, .fetchedAt = clock.now()};
        };
        provider.onClaudeUsage = [this](const Credential &, const std::optional<QString> &) {
            return UsageSnapshot{.windows = {{QStringLiteral("5h"), QStringLiteral("5 小时额度"), 42, std::nullopt}}, .fetchedAt = clock.now()};
        };
    }

    // A store of `accountCount` accounts whose credentials are in the service.
    void makeKeyringStore(KeyringPatience keyringPatience = {})
    {
        QList<Account> accounts;
        for (int n = 1; n <= accountCount; ++n) {
            accounts.append(account(n));
            service.setItem(json::uuidText(accounts.last().id),
                            Credential{.accessToken = QStringLiteral("token-%1").arg(n), .accountID = QStringLiteral("acct")}.write());
        }
        seed(QStringLiteral("accounts.json"), Account::writeList(accounts));
        keyring = std::make_unique<SecretServiceBackend>(bus.connect(), keyringPatience);
        store = makeStoreOver(*keyring);
    }

    // Starts every account's refresh at once, as a timed run and the cards' buttons
    // may, and waits until none is in flight.
    void refreshAllAtOnce()
    {
        // The list as it was: a refresh that fails without waiting changes it under the loop.
        const QList<Account> listed = store->accounts();
        for (const Account &each : listed)
            store->refresh(each.id);
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->refreshing().isEmpty(); }, patience));
    }

    int withText(const std::optional<QString> &error) const
    {
        return int(std::count_if(store->accounts().cbegin(), store->accounts().cend(),
                                 [&](const Account &a) { return a.error == error; }));
    }
    int refreshed() const
    {
        return int(std::count_if(store->accounts().cbegin(), store->accounts().cend(),
                                 [](const Account &a) { return a.snapshot && !a.error; }));
    }
    bool noneNeedsSignIn() const
    {
        return std::none_of(store->accounts().cbegin(), store->accounts().cend(),
                            [](const Account &a) { return a.authExpired; });
    }

    PrivateBus bus;
    FakeSecretService service{bus};
    std::unique_ptr<SecretServiceBackend> keyring;
    std::unique_ptr<Store> store;
};

} // namespace nuvora::test
