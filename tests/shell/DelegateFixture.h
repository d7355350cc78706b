#pragma once

#include "FakeShellPlatform.h"
#include "core/Json.h"
#include "shell/AppDelegate.h"
#include "store/StoreFixture.h"
#include "support/FakeSleepWatcher.h"
#include "support/FakeUpdater.h"

#include <QCoreApplication>
#include <QSettings>

#include <memory>

namespace nuvora::test {

// The application delegate on the fake desktop, over a store of fakes in a temporary
// folder. Every fake writes into one log, so the order of what the delegate does can
// be read off it.
class DelegateFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        provider.onCodexUsage = [this](const Credential &) {
            return UsageSnapshot{.windows = {{QStringLiteral("5h"), QStringLiteral("5 小时额度"), 42, std::nullopt}}, .fetchedAt = clock.now()};
        };
        provider.onClaudeUsage = [this](const Credential &, const std::optional<QString> &) {
            return UsageSnapshot{.windows = {{QStringLiteral("5h"), QStringLiteral("5 小时额度"), 42, std::nullopt}}, .fetchedAt = clock.now()};
        };
    }

    // `count` accounts in the account file, each with its credential in the keyring.
    void seedAccounts(int count)
    {
        QList<Account> accounts;
        for (int n = 1; n <= count; ++n) {
            accounts.append(account(n));
            secrets.items.insert(json::uuidText(accounts.last().id),
                                 Credential{.accessToken = QStringLiteral("token"), .accountID = QStringLiteral("acct")}.write());
        }
        seed(QStringLiteral("accounts.json"), Account::writeList(accounts));
    }

    // The delegate as the entry point makes it; the launch is the test's to start.
    void makeDelegate(const QStringList &arguments = {})
    {
        platform.args = QStringList{QStringLiteral("nuvora")} + arguments;
        delegate = std::make_unique<AppDelegate>(AppDelegateParts{
            .platform = platform,
            .makeStore =
                [this](bool demo, bool ephemeral) {
                    log.append(demo ? QStringLiteral("store(demo)") : ephemeral ? QStringLiteral("store(empty)") : QStringLiteral("store"));
                    return std::shared_ptr<Store>(makeStore(demo, ephemeral));
                },
            .makeUpdater = [this]() -> std::unique_ptr<Updater> {
                if (!feedConfigured)
                    return nullptr;
                auto made = std::make_unique<FakeUpdater>();
                updater = made.get();
                log.append(QStringLiteral("updater"));
                return made;
            },
            .makeSleepWatcher = [this]() -> std::unique_ptr<SleepWatcher> {
                auto made = std::make_unique<FakeSleepWatcher>();
                sleepWatcher = made.get();
                log.append(QStringLiteral("wakeWatch"));
                return made;
            },
            .userSettings =
                [this] {
                    ++settingsOpened;
                    return std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat);
                },
            .selfCheck = [this](AppDelegate &, const QString &report) { selfCheckReports.append(report); },
            .render =
                [this](AppDelegate &made, const QString &directory) {
                    renderDirectories.append(directory);
                    if (renderMode)
                        renderMode(made, directory);
                },
        });
    }

    void launch(const QStringList &arguments = {})
    {
        makeDelegate(arguments);
        delegate->applicationDidFinishLaunching();
    }

    // Lets the refreshes the launch started run to their end.
    void settle()
    {
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
    }

    QString settingsPath() const { return path(QStringLiteral("settings.ini")); }
    QVariant storedHeight() const
    {
        return QSettings(settingsPath(), QSettings::IniFormat).value(NuvoraMenuPanelSizing::settingsKey);
    }
    int usageRequests() const { return int(provider.calls.count(QStringLiteral("codexUsage")) + provider.calls.count(QStringLiteral("claudeUsage"))); }

    QStringList log;
    FakeShellPlatform platform{log};
    bool feedConfigured = true;
    FakeUpdater *updater = nullptr;
    FakeSleepWatcher *sleepWatcher = nullptr;
    int settingsOpened = 0;
    QStringList selfCheckReports;
    QStringList renderDirectories;
    // When set, the render hand-off runs it too.
    std::function<void(AppDelegate &, const QString &)> renderMode;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace nuvora::test
