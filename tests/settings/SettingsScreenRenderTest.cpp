// Pictures of the settings window at its size, light and dark, at pixel ratio 2, in the
// build folder's renders/ directory: every page, an open dropdown, the notices and the
// removal alert.
#include "settings/SettingsScreen.h"

#include "kit/Alert.h"
#include "kit/DropdownList.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraDropdown.h"
#include "settings/SettingsGeneralPage.h"
#include "support/widgets/RenderCanvas.h"
#include "support/widgets/RenderOutput.h"

#include "SettingsFixture.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;

class SettingsScreenRender : public test::SettingsFixture {
protected:
    // The screen of `made` on `page`, in `scheme`, its motions ended.
    SettingsScreen &shownAt(std::unique_ptr<Store> made, SettingsPage page, ColorScheme scheme)
    {
        screen.reset();
        SettingsScreen &shown = show(std::move(made));
        shown.move(0, 0);
        setAppearance(scheme == ColorScheme::dark ? Appearance::dark : Appearance::light);
        store->setSelection(page);
        frames.settle();
        return shown;
    }

    void save(const QString &name, ColorScheme scheme, const QImage &picture)
    {
        test::saveRender(u"settings-"_s + name + u"-"_s + test::RenderCanvas::suffix(scheme), picture);
    }

    test::ManualClock frames;
};

constexpr ColorScheme schemes[] = {ColorScheme::light, ColorScheme::dark};

TEST_F(SettingsScreenRender, Pages)
{
    for (const ColorScheme scheme : schemes) {
        for (const auto &[page, name] : {std::pair{SettingsPage::accounts, u"accounts"_s},
                                         std::pair{SettingsPage::general, u"general"_s},
                                         std::pair{SettingsPage::about, u"about"_s}}) {
            SettingsScreen &shown = shownAt(makeStore(), page, scheme);
            save(name, scheme, test::grabWidget(&shown));
        }
        // The demo store: its line above the page.
        SettingsScreen &demo = shownAt(makeStore(true, true), SettingsPage::about, scheme);
        save(u"demo-about"_s, scheme, test::grabWidget(&demo));
    }
}

TEST_F(SettingsScreenRender, NoticesUnderThePage)
{
    seed(u"accounts.json"_s, "not json");
    for (const ColorScheme scheme : schemes) {
        SettingsScreen &shown = shownAt(makeStore(), SettingsPage::general, scheme);
        store->setMessage(u"开机启动设置未完成，请在桌面环境的“自动启动”中检查。"_s);
        frames.settle();
        save(u"notices"_s, scheme, test::grabWidget(&shown));
    }
}

// Under a long accounts page the column has scrolled down to the message.
TEST_F(SettingsScreenRender, NoticeScrolledIntoSight)
{
    for (const ColorScheme scheme : schemes) {
        SettingsScreen &shown = shownAt(storeWithAccounts(4), SettingsPage::accounts, scheme);
        store->setMessage(u"无法打开系统登录窗口，请重试。"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.detail()->verticalScrollBar()->value() > 0; }, 10000));
        frames.settle();
        save(u"accounts-notice"_s, scheme, test::grabWidget(&shown));
    }
}

TEST_F(SettingsScreenRender, OpenDropdown)
{
    for (const ColorScheme scheme : schemes) {
        SettingsScreen &shown = shownAt(makeStore(), SettingsPage::general, scheme);
        NuvoraDropdown *dropdown = shown.generalPage()->appearanceDropdown();
        dropdown->setExpanded(true);
        ASSERT_NE(dropdown->list(), nullptr);
        frames.settle();

        QImage picture = test::grabWidget(&shown);
        QPainter painter(&picture);
        painter.drawImage(dropdown->list()->geometry().topLeft() - shown.geometry().topLeft(),
                          test::grabWidget(dropdown->list()));
        painter.end();
        dropdown->setExpanded(false);
        save(u"dropdown-open"_s, scheme, picture);
    }
}

// The alert over the window it belongs to, where it stands on the screen: see-through
// with its shadow where the desktop composites, else cut to its outline.
TEST_F(SettingsScreenRender, RemovalAlert)
{
    for (const bool composited : {true, false}) {
        for (const ColorScheme scheme : schemes) {
            SettingsScreen &shown = shownAt(storeWithAccounts(2), SettingsPage::accounts, scheme);
            ControlContext::of(&shown)->setWindowsComposited(composited);
            shown.requestRemoval(store->accounts().first().id);
            Alert *alert = shown.removalAlert();
            ASSERT_NE(alert, nullptr);
            frames.settle();

            QImage picture = test::grabWidget(&shown);
            QPainter painter(&picture);
            painter.drawImage(alert->geometry().topLeft() - shown.geometry().topLeft(), test::grabWidget(alert));
            painter.end();
            alert->reject();
            save(composited ? u"removal-alert"_s : u"removal-alert-cut"_s, scheme, picture);
        }
    }
}

} // namespace
} // namespace nuvora
