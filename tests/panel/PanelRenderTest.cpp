// Pictures of the panel's parts, light and dark, at pixel ratio 2, in the build
// folder's renders/ directory: for people to look at.
#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/KitTestSupport.h"
#include "kit/NuvoraPlainButton.h"
#include "kit/NuvoraTheme.h"
#include "kit/SystemColor.h"
#include "panel/NuvoraPanelRefresh.h"
#include "panel/QuotaResetHeader.h"
#include "panel/QuotaRow.h"
#include "panel/UpdateVersionPill.h"
#include "store/StoreFixture.h"
#include "support/widgets/RenderOutput.h"
#include "support/widgets/ViewParts.h"
#include "views/NuvoraCardElevation.h"
#include "views/NuvoraMark.h"
#include "views/NuvoraReauthorizeButton.h"
#include "views/NuvoraUpdateStatus.h"
#include "views/ProviderBadge.h"
#include "views/UpdateLogoButton.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace nuvora {
namespace {

using namespace Qt::StringLiterals;
using test::Canvas;
using test::ManualClock;

// One line of text in ink, or in the secondary colour, at its own size.
test::Caption *caption(const QString &text, qreal size, int weight, bool secondary = false)
{
    auto *line = secondary ? new test::Caption(text, size, weight, SystemColor::secondary)
                           : new test::Caption(text, size, weight);
    // A fixed size keeps the text at its hint, so spare width in a row goes to the stretch and not
    // to the caption.
    line->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return line;
}

QuotaWindow quota(const QString &title, double used, std::optional<double> resetsIn, Timestamp now)
{
    // The title doubles as the id, so titles within one card should differ. The reset time is
    // relative to now, and a negative offset gives a reset that has already passed.
    QuotaWindow window{.id = title, .title = title, .usedPercent = used};
    if (resetsIn)
        window.resetsAt = now + *resetsIn;
    return window;
}

// Builds whole compositions from real widgets and saves them as pictures. cards() and chrome()
// return a canvas without a parent, which the calling test owns, and render() sizes, shows and
// grabs it. Two clocks are involved: the inherited one fixes the moment that reset times are
// measured from, while each test's ManualClock moves the animations.
class PanelRender : public test::StoreFixture {
protected:
    // A card laid out as the panel's account card is: header, reset lines, rows, footer.
    // Its parent leaves room for its shadows.
    QWidget *card(Store *store, const Account &account, const QList<QuotaWindow> &windows, bool hoverAll)
    {
        auto *plate = new NuvoraCardElevation(20);
        // Set on the plate's own context rather than the canvas, so one card can be drawn hovered
        // while its neighbours stay at rest.
        ControlContext::of(plate)->setHoverAll(hoverAll);
        // With 14 pixels of margin on each side, 330 are left for the content.
        plate->setFixedWidth(358);
        auto *column = new QVBoxLayout(plate);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(8);

        auto *header = new QHBoxLayout;
        header->setSpacing(10);
        // The badge has no parent yet. It is adopted when this row is added to the column, whose
        // layout already belongs to the plate; a row that was never added would leak its widgets.
        header->addWidget(new ProviderBadge(account.provider));
        auto *names = new QVBoxLayout;
        names->setSpacing(4);
        names->addWidget(caption(store->email(account.email), 14, AppFont::semibold));
        names->addWidget(caption(title(account.provider) + u" · Pro · 10:24"_s, 10, AppFont::regular, true));
        header->addLayout(names);
        // Takes up the spare width and so pushes the refresh button to the right edge.
        header->addStretch();
        header->addWidget(new NuvoraPanelRefresh(std::nullopt, false, account.authExpired, {}));
        column->addLayout(header);

        // An account without windows gets neither the reset lines nor any rows, which also keeps
        // first() from being called on an empty list.
        if (!windows.isEmpty()) {
            column->addWidget(new QuotaResetHeader(clock, windows));
            // A single window gets an expanded row across the full width; several share a grid of
            // compact rows.
            if (windows.size() == 1) {
                column->addWidget(new QuotaRow(windows.first(), true, m_views.bus));
            } else {
                auto *grid = new QGridLayout;
                grid->setHorizontalSpacing(8);
                grid->setVerticalSpacing(8);
                // Fills two columns row by row: index 2 lands in row 1, column 0, so a third
                // window starts a new line on the left.
                for (qsizetype i = 0; i < windows.size(); ++i)
                    grid->addWidget(new QuotaRow(windows[i], false, m_views.bus), int(i / 2), int(i % 2));
                column->addLayout(grid);
            }
        }
        // Only a card with an expired login has a footer, so the other cards end at their rows.
        if (account.authExpired) {
            auto *footer = new QHBoxLayout;
            footer->addWidget(new NuvoraReauthorizeButton(*store, account));
            footer->addStretch();
            column->addLayout(footer);
        }
        return plate;
    }

    // Three cards cover the differing states: several windows in a grid, a hovered card with a
    // single window, and an account whose login has expired. The caller takes ownership of the
    // canvas.
    QWidget *cards(ColorScheme scheme, Store *store)
    {
        // Read from the same clock that the reset headers get, so the offsets below turn into
        // exact countdowns: 7500 s is 2 hours 5 minutes, and 3 * 86400 + 3600 s is 3 days 1 hour.
        const Timestamp now = clock.now();
        auto *canvas = new Canvas(scheme);
        auto *column = new QVBoxLayout(canvas);
        column->setContentsMargins(16, 16, 16, 22);
        column->setSpacing(12);
        Account codex = account(1);
        column->addWidget(card(store, codex,
                               {quota(u"5小时额度"_s, 12.5, 7500, now), quota(u"每周额度"_s, 91, 3 * 86400 + 3600, now),
                                quota(u"代码审查额度"_s, 40, std::nullopt, now)},
                               false));
        Account claude = account(2);
        // With 95.5 used, 4.5 is left, which counts as low, and the reset lies a minute in the
        // past, so this card shows the waiting text instead of a countdown.
        column->addWidget(card(store, claude, {quota(u"5小时额度"_s, 95.5, -60, now)}, true));
        Account expired = account(3);
        expired.authExpired = true;
        column->addWidget(card(store, expired, {quota(u"5小时额度"_s, 30, 3000, now)}, false));
        return canvas;
    }

    // The gate holds the running button's refresh open and must outlive that run, since the action
    // keeps just a pointer to it.
    QWidget *chrome(ColorScheme scheme, test::Gate *held)
    {
        auto *canvas = new Canvas(scheme);
        auto *column = new QVBoxLayout(canvas);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(16);

        // The panel header: logo, name and capsule.
        auto *header = new QHBoxLayout;
        header->setSpacing(10);
        header->addWidget(new UpdateLogoButton(35, m_views.updateActions));
        auto *names = new QVBoxLayout;
        names->setSpacing(4);
        auto *nameLine = new QHBoxLayout;
        nameLine->setSpacing(7);
        nameLine->addWidget(caption(u"Nuvora"_s, 17, AppFont::semibold));
        // The pill is tied to the fixture's shared update status, which lets the test change the
        // version on a canvas that is already built and picture it again.
        nameLine->addWidget(new UpdateVersionPill(m_views.updateStatus, m_views.updateActions));
        nameLine->addStretch();
        names->addLayout(nameLine);
        names->addWidget(caption(u"3 个账号 · 用量一目了然"_s, 10, AppFont::regular, true));
        header->addLayout(names);
        header->addStretch();
        column->addLayout(header);

        // Badges outside and inside a hovered control, and the logos.
        auto *tiles = new QHBoxLayout;
        tiles->setSpacing(12);
        tiles->addWidget(new ProviderBadge(Provider::codex));
        tiles->addWidget(new ProviderBadge(Provider::claude));
        auto *hoverCell = new QWidget;
        // The hover applies to this cell alone, so the two badges added before it stay at rest for
        // comparison.
        ControlContext::of(hoverCell)->setHoverAll(true);
        auto *hoverLine = new QHBoxLayout(hoverCell);
        hoverLine->setContentsMargins(0, 0, 0, 0);
        hoverLine->setSpacing(8);
        for (const Provider shown : allProviders) {
            auto *control = new NuvoraPlainButton(11, NuvoraControlTone::surface);
            // The layout sits on the button itself, which makes the badge a child of the hovered
            // control.
            auto *inside = new QHBoxLayout(control);
            inside->setContentsMargins(8, 8, 8, 8);
            inside->addWidget(new ProviderBadge(shown));
            hoverLine->addWidget(control);
        }
        tiles->addWidget(hoverCell);
        tiles->addSpacing(12);
        // Kept so that the test can send hover events to this logo; the larger one beside it is
        // not hovered.
        tiles->addWidget(m_flowing = new NuvoraMark(35));
        tiles->addWidget(new NuvoraMark(76));
        tiles->addStretch();
        column->addLayout(tiles);

        // The refresh buttons at rest and running, mid-turn.
        auto *footer = new QHBoxLayout;
        footer->setSpacing(8);
        footer->addWidget(new NuvoraPanelRefresh(u"刷新"_s, false, false, {}));
        // Suspends until the gate opens, so the button stays in its running state while the
        // pictures are taken. It starts when the test clicks it, not here.
        auto *running = new NuvoraPanelRefresh(u"刷新"_s, false, false, [held]() -> QCoro::Task<void> {
            co_await qCoro(held, &test::Gate::opened);
        });
        footer->addWidget(running);
        m_running = running;
        footer->addWidget(new NuvoraPanelRefresh(std::nullopt, false, false, {}));
        footer->addWidget(new NuvoraPanelRefresh(std::nullopt, false, true, {}));
        column->addLayout(footer);
        canvas->resize(420, 1);
        return canvas;
    }

    void render(const QString &name, QWidget *view)
    {
        // Fits the view to its size hint before the grab, so the picture has the size of its
        // content.
        view->adjustSize();
        view->show();
        // Delivers queued layout and start-up events first; otherwise the grab could catch a state
        // that is still changing.
        QCoreApplication::sendPostedEvents();
        test::saveRender(name, test::grabWidget(view, 2));
    }

    test::ViewParts m_views;
    // Both pointers refer to widgets inside the latest chrome() canvas, which owns them. They
    // dangle once that canvas is deleted and are set again by the next chrome() call.
    NuvoraMark *m_flowing = nullptr;
    NuvoraPanelRefresh *m_running = nullptr;
};

TEST_F(PanelRender, CardsWithRowsHeadersBadgesAndButtons)
{
    // Outlives the views made in the loop, so animations have their clock until the last widget is
    // gone.
    ManualClock animation;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        // Declared before the view, so the widgets that were handed the store are destroyed first.
        auto store = storeWithAccounts(3);
        std::unique_ptr<QWidget> view(cards(scheme, store.get()));
        // The rows start with empty bars and fill them after being shown, so the view has to be
        // visible before the animations are settled.
        view->show();
        animation.settle(); // the bars filled in
        render(scheme == ColorScheme::dark ? u"panel-cards-dark"_s : u"panel-cards-light"_s, view.get());
    }
}

TEST_F(PanelRender, HeaderLogosBadgesAndRefresh)
{
    ManualClock animation;
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const QString suffix = scheme == ColorScheme::dark ? u"dark"_s : u"light"_s;
        // Declared before the view, so it is still there when the view and its running button are
        // destroyed.
        test::Gate held;
        // The first picture needs the state without an update, so the version is cleared before
        // the canvas is built.
        m_views.updateStatus.setAvailableVersion(std::nullopt);
        std::unique_ptr<QWidget> view(chrome(scheme, &held));
        view->show();
        animation.settle();
        // The small logo part-way through its loop, the refresh glyph half-way round.
        test::hoverEnter(m_flowing, QPointF(17, 17));
        animation.step(4000);
        // Clicked after the long step on purpose: a turn takes 750 ms and would be over after
        // 4000. The 375 ms that follow bring the glyph to 180 degrees.
        m_running->click();
        animation.step(375);
        render(u"panel-chrome-"_s + suffix, view.get());

        // Same canvas and same animation moment, so the two pictures differ just by the available
        // version.
        m_views.updateStatus.setAvailableVersion(u"0.2.0"_s);
        render(u"panel-chrome-update-"_s + suffix, view.get());
        m_views.updateStatus.setAvailableVersion(std::nullopt);
        test::hoverLeave(m_flowing);
        // Ends the held refresh while the button and the gate both still exist. The posted events
        // then have to be delivered, because the coroutine resumes from one of them.
        held.open();
        QCoreApplication::sendPostedEvents();
    }
}

} // namespace
} // namespace nuvora
