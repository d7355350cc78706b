#pragma once

#include "settings/SettingsAccountRow.h"
#include "settings/SettingsAccountsPage.h"
#include "settings/SettingsScreen.h"
#include "store/StoreFixture.h"
#include "support/FakeLoginFlow.h"
#include "support/widgets/RenderCanvas.h"
#include "support/widgets/ViewParts.h"
#include "views/StoreSchemeSource.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace nuvora::test {

// The accounts page on a real store (temporary folder, in-memory keyring, scripted
// provider, still clock), in a window of the settings window's detail width. Sign-ins
// are fakes that run until the test finishes them.
class AccountsPageFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        makeLogin = [this](Provider chosen) {
            auto flow = std::make_unique<FakeLoginFlow>(chosen);
            flows.append(flow.get());
            return flow;
        };
    }

    void TearDown() override
    {
        screen.reset();
        window.reset();
        store.reset();
        provider.gate.open();
        QCoreApplication::processEvents();
        StoreFixture::TearDown();
    }

    // A store whose account file holds `accounts`.
    Store &storeWith(const QList<Account> &accounts)
    {
        screen.reset();
        window.reset();
        seed(QStringLiteral("accounts.json"), Account::writeList(accounts));
        store = makeStore();
        return *store;
    }

    // `count` sample accounts, each with a reading, so each says "已连接".
    static QList<Account> connected(int count)
    {
        QList<Account> accounts;
        for (int n = 1; n <= count; ++n) {
            Account made = account(n);
            made.snapshot = UsageSnapshot{.windows = {}, .plan = {}, .fetchedAt = {725750000.0}};
            made.source = QStringLiteral("独立登录");
            accounts.append(made);
        }
        return accounts;
    }

    // The page for the current store, in a window of its own.
    SettingsAccountsPage &showPage(ColorScheme scheme = ColorScheme::light)
    {
        window = std::make_unique<RenderCanvas>(scheme);
        // Hover and focus changes show at once.
        ControlContext::of(window.get())->setReduceMotion(true);
        auto *column = new QVBoxLayout(window.get());
        // The detail area's padding of 30, less the room the page keeps for shadows.
        const int side = 30 - SettingsAccountsPage::shadowRoom();
        column->setContentsMargins(side, 30, side, 30);
        page = new SettingsAccountsPage(*store, views.bus);
        column->addWidget(page);
        column->addStretch(1);
        window->show();
        fit();
        return *page;
    }

    // The whole settings window for the current store, on its accounts page.
    SettingsScreen &showScreen()
    {
        window.reset();
        screen = std::make_unique<SettingsScreen>(views.over(*store));
        StoreSchemeSource::installRoot(screen.get(), *store, nullptr);
        screen->resize(800, 660);
        screen->show();
        page = screen->accountsPage();
        return *screen;
    }

    // The detail area of the settings window (800 less the 178 sidebar and its
    // divider), as tall as the page needs.
    void fit()
    {
        constexpr int width = 621;
        QLayout *column = window->layout();
        column->activate();
        window->resize(width, column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                                          : column->totalSizeHint().height());
    }

    SettingsAccountRow *rowAt(int index) const { return page->rows().value(index); }

    // Typing at the caret as the user does: Latin letters key by key, Chinese through
    // the input method, which commits each character.
    static void type(QWidget *field, const QString &text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(field, c.toLatin1());
            } else {
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QCoreApplication::sendEvent(field, &commit);
            }
        }
    }

    // What the shell would give the views.
    ViewParts views;
    std::unique_ptr<Store> store;
    std::unique_ptr<QWidget> window;
    std::unique_ptr<SettingsScreen> screen;
    SettingsAccountsPage *page = nullptr;
    QList<QPointer<FakeLoginFlow>> flows;
};

} // namespace nuvora::test
