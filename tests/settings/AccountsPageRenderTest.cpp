// Pictures of the accounts page, light and dark, at pixel ratio 2, in the build
// folder's renders/ directory: for people to look at.
#include "AccountsPageFixture.h"

#include "kit/KitTestSupport.h"
#include "support/widgets/RenderOutput.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::RenderCanvas;

// Each test puts a store in a given state, shows the page on it and calls save(), once per colour
// scheme. Store and window are rebuilt for every picture, so nothing carries over from light to
// dark.
class AccountsPageRender : public test::AccountsPageFixture {
protected:
    void save(const QString &name, ColorScheme scheme)
    {
        // showPage() sized the window already, but the page may need another height by now, so it
        // is measured again before the picture.
        fit();
        QCoreApplication::processEvents();
        test::saveRender(u"settings-accounts-"_s + name + u"-"_s + RenderCanvas::suffix(scheme),
                         test::grabWidget(window.get()));
    }
};

TEST_F(AccountsPageRender, DemoStore)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // The window goes before the store is replaced, because its page was built on a reference
        // to the old one.
        window.reset();
        store = makeStore(true, true);
        showPage(scheme);
        save(u"demo"_s, scheme);
    }
}

TEST_F(AccountsPageRender, FailedExpiredAndSigningIn)
{
    QList<Account> accounts = connected(3);
    accounts[0].nickname = u"工作账号"_s;
    accounts[0].email = u"zhang.wei@example.com"_s;
    accounts[1].error = u"网络暂时不可用，已保留上次数据，稍后自动重试。"_s;
    // The fixture's clock stands still, so this retry stays ahead of now however long rendering
    // takes.
    accounts[1].nextAttemptAt = clock.now() + 120;
    accounts[2].authExpired = true;
    accounts[2].error = u"登录已过期，请重新登录。"_s;
    accounts[2].email = u"a-very-long-address-for-the-middle-of-the-line@subdomain.example.com"_s;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        storeWith(accounts);
        // Started before the page is built, so the page finds the sign-in already running.
        store->startLogin(Provider::codex);
        showPage(scheme);
        // The first nickname being edited.
        ASSERT_TRUE(test::activate(window.get()));
        rowAt(0)->nicknameField()->setFocus();
        save(u"states"_s, scheme);
    }
}

TEST_F(AccountsPageRender, NoAccountYet)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        storeWith({});
        showPage(scheme);
        save(u"empty"_s, scheme);
    }
}

} // namespace
} // namespace nuvora
