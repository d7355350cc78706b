// Pictures of the whole menu panel, light and dark, at pixel ratio 2, in the build
// folder's renders/ directory: for people to look at.
#include "panel/MenuPanel.h"

#include "kit/KitTestSupport.h"
#include "panel/PanelFixture.h"
#include "support/widgets/RenderOutput.h"
#include "views/StoreSchemeSource.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

class MenuPanelRender : public test::PanelFixture {
protected:
    static void setAppearance(Store &store, Appearance appearance)
    {
        // The preferences are read as a whole, changed in one field and handed back, so the rest
        // of the store's settings stay as they were.
        Preferences settings = store.settings();
        settings.appearance = appearance;
        store.setSettings(settings);
    }

    // Shows the panel at its own size, lets every entrance and bar finish, and writes
    // it as renders/<name>-light.png and -dark.png.
    void render(Store &store, const QString &name, std::optional<double> panelHeight = std::nullopt)
    {
        // One clock serves both passes and outlives each panel, which is built and destroyed
        // inside the loop.
        test::ManualClock animation;
        for (const auto &[appearance, scheme] :
             {std::pair{Appearance::light, u"light"_s}, std::pair{Appearance::dark, u"dark"_s}}) {
            // The store changes before the panel is built, so the panel starts out in the scheme
            // and no switch is caught in the picture.
            setAppearance(store, appearance);
            MenuPanel view(views.over(store), {}, panelHeight);
            StoreSchemeSource::installRoot(&view, store, nullptr);
            view.resize(view.sizeHint());
            view.show();
            QCoreApplication::sendPostedEvents();
            animation.settle();
            // The size hint can differ once the shown panel has laid itself out, so it is asked
            // for again, and whatever the new size sets off is settled before the grab.
            view.resize(view.sizeHint());
            QCoreApplication::sendPostedEvents();
            animation.settle();
            test::saveRender(name + u"-"_s + scheme, test::grabWidget(&view, 2));
        }
    }
};

TEST_F(MenuPanelRender, DemoStore)
{
    auto store = makeStore(true, true);
    render(*store, u"menu-panel-demo"_s);
    render(*store, u"menu-panel-demo-665"_s, 665);
}

TEST_F(MenuPanelRender, EmptyStore)
{
    auto store = makeStore(false, true);
    render(*store, u"menu-panel-empty"_s);
}

TEST_F(MenuPanelRender, AccountsThatNeedAttention)
{
    const double now = clock.now().seconds;
    // The windows are 72 and 93 percent used, with times 2 h 5 min (7500 s) and three days ahead
    // of the fixture's clock.
    Account failed = reading(1, {window(u"5小时"_s, 72, now + 7500), window(u"每周"_s, 93, now + 3 * 86400)}, u"plus"_s);
    failed.nickname = u"工作账号"_s;
    failed.error = u"网络暂时不可用，已保留上次数据，稍后自动重试。"_s;
    failed.nextAttemptAt = clock.now() + 240;
    Account expired = reading(2, {window(u"5小时"_s, 40, now + 3000)});
    expired.authExpired = true;
    expired.error = u"登录已失效，请重新登录。"_s;
    Account neverRead = account(3, u"Claude 返回了无法识别的数据，请稍后重试或重新登录以更新会话。"_s);
    Account waiting = account(4);
    auto store = makeStore();
    store->setAccounts({failed, expired, neverRead, waiting});
    render(*store, u"menu-panel-attention"_s);
}

TEST_F(MenuPanelRender, UnreadableAccountFile)
{
    // A lone brace is not valid JSON. It has to be seeded before makeStore(), so that the store
    // meets it while loading.
    seed(u"accounts.json"_s, "{");
    auto store = makeStore();
    render(*store, u"menu-panel-unreadable"_s);
}

} // namespace
} // namespace nuvora
