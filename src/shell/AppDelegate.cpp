#include "shell/AppDelegate.h"

#include "kit/ControlContext.h"
#include "kit/InputFocusDismissal.h"
#include "kit/UiBus.h"
#include "panel/MenuPanel.h"
#include "platform/SleepWatcher.h"
#include "platform/Updater.h"
#include "settings/SettingsGeneralPage.h"
#include "settings/SettingsScreen.h"
#include "shell/NuvoraResizableMenuPanel.h"
#include "shell/Popover.h"
#include "shell/SettingsWindowHost.h"
#include "shell/StatusItem.h"
#include "store/Store.h"
#include "views/NuvoraUpdateStatus.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

using namespace std::chrono_literals;

namespace nuvora {

namespace {

// The developer self-check starts this long after launch, once the status item and
// the popover have settled.
constexpr auto selfCheckDelay = 500ms;
// How long after the tray took the item its first opening begins to be readied: the
// tray reads the item's properties and draws it meanwhile.
constexpr auto preparationDelay = 100ms;
// How long the quit waits for the keyring to store the renewed credentials it has not
// taken yet; the session's end waits for no more.
constexpr auto unsavedCredentialLimit = 5s;

// Ends `loop` once `task` has ended.
QCoro::Task<void> quitWhenDone(QCoro::Task<void> task, QPointer<QEventLoop> loop)
{
    co_await std::move(task);
    if (loop)
        loop->quit();
}

} // namespace

AppDelegate::AppDelegate(AppDelegateParts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_platform(m_parts.platform)
    , m_panelSizing(std::make_unique<NuvoraMenuPanelSizing>())
    , m_popover(m_platform.createPopover())
{
}

AppDelegate::~AppDelegate()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_cancellables))
        disconnect(connection);
}

QString AppDelegate::accessibilityLabel(qsizetype accounts)
{
    return QStringLiteral("Nuvora，%1 个账号").arg(accounts);
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_launch = LaunchArguments::read(m_platform.arguments());

    m_store = m_parts.makeStore(m_launch.demo, m_launch.ephemeral);
    m_focusDismissal = std::make_unique<InputFocusDismissal>(m_bus);
    m_platform.useAccessoryPolicy();

    if (!m_launch.ephemeral && m_parts.makeUpdater)
        m_updaterController = m_parts.makeUpdater();
    if (m_updaterController) {
        connect(m_updaterController.get(), &Updater::updateFound, this, &AppDelegate::updateFound);
        connect(m_updaterController.get(), &Updater::noUpdateFound, this, &AppDelegate::noUpdateFound);
        m_updaterController->start();
    }

    const QPointer<AppDelegate> self(this);
    m_platform.installMainMenu({
        .showSettings = [self] { if (self) self->showSettings(); },
        .quit = [self] { if (self) self->quit(); },
    });

    m_statusItem = m_platform.createStatusItem();
    configureStatusItem();

    // The popover is transient by nature: it closes when the user turns elsewhere.
    std::unique_ptr<QSettings> settings = m_launch.ephemeral ? nullptr : m_parts.userSettings();
    m_panelSizing->load(settings.get());
    installPanel();

    observeAccounts();
    observeWake();

    if (handOffToDeveloperModes(m_launch))
        return;

    // The popover's first opening is readied once the item is in the tray and the
    // tray's own work on it has passed, so that nothing of it holds the item back.
    m_statusItem->whenInTray([self] {
        if (self)
            QTimer::singleShot(preparationDelay, self.data(), &AppDelegate::prepareFirstOpening);
    });

    waitForATrayHost();
    if (m_store->accounts().isEmpty() || m_launch.settings)
        showSettings();

    // The first refresh reads credentials: it starts on the next turn of the event
    // loop, once the status item has gone into the tray (queued when it was made).
    if (!m_launch.ephemeral)
        QTimer::singleShot(0, m_store.get(), [store = m_store.get()] { store->refreshAllLater(); });
}

bool AppDelegate::handOffToDeveloperModes(const LaunchArguments &launch)
{
    // The self-check: only with an ephemeral store. A report path outside the
    // artifacts folder ends the application at once.
    if (launch.ephemeral && launch.menuCheck) {
        const std::optional<QString> report = LaunchArguments::artifactPath(*launch.menuCheck);
        if (!report) {
            m_platform.terminate();
            return true;
        }
        QTimer::singleShot(selfCheckDelay, this, [this, path = *report] {
            if (m_parts.selfCheck)
                m_parts.selfCheck(*this, path);
        });
        return true;
    }
    // The render mode, which decides itself whether it may run.
    if (launch.render) {
        if (m_parts.render)
            m_parts.render(*this, *launch.render);
        return true;
    }
    return false;
}

void AppDelegate::waitForATrayHost()
{
    // Hosts start late in a session, so one is given a moment to come.
    if (m_platform.trayHostAvailable())
        return;
    const QPointer<AppDelegate> self(this);
    m_platform.waitForTrayHost(m_parts.trayHostPatience, [self](bool found) {
        if (self && !found)
            self->showSettings();
    });
}

void AppDelegate::configureStatusItem()
{
    const QPointer<AppDelegate> self(this);
    m_statusItem->showMark();
    m_statusItem->setAction([self] {
        if (self)
            self->togglePopover();
    });
    m_statusItem->setToolTip(QString::fromUtf8(toolTip));
    m_statusItem->setMenu({
        {QString::fromUtf8(settingsItemTitle), [self] { if (self) self->showSettings(); }},
        {},
        {QString::fromUtf8(quitItemTitle), [self] { if (self) self->quit(); }},
    });
}

void AppDelegate::installPanel()
{
    const QPointer<AppDelegate> self(this);
    NuvoraResizableMenuPanel::Actions actions{
        .openSettings = [self] { if (self) self->showSettings(); },
        .currentHeight =
            [self] {
                if (!self)
                    return NuvoraMenuPanelSizing::fallbackHeight;
                return self->m_popover->contentHeight().value_or(NuvoraMenuPanelSizing::fallbackHeight);
            },
        .resize = [self](double height) { if (self) self->resizePanel(height); },
        .didResize = [self] { if (self) self->saveDraggedHeight(); },
    };
    auto *host = new NuvoraResizableMenuPanel(viewContext(), *m_panelSizing, std::move(actions), m_parts.look);
    if (m_launch.hoverAll)
        ControlContext::of(host)->setHoverAll(true);
    m_popover->setContent(host);
    m_panelHost = host;
}

void AppDelegate::prepareFirstOpening()
{
    // An opening in between made what it needed itself.
    if (!m_panelHost || m_openedPopover)
        return;
    // One step a turn, each shorter than a frame: whatever the user does meanwhile
    // is answered between them.
    if (m_panelHost->prepareStep() || m_popover->prepareStep())
        QTimer::singleShot(0, this, &AppDelegate::prepareFirstOpening);
}

void AppDelegate::observeAccounts()
{
    m_cancellables.append(connect(m_store.get(), &Store::accountsChanged, this, &AppDelegate::showAccessibilityLabel));
    showAccessibilityLabel();
}

void AppDelegate::showAccessibilityLabel()
{
    if (m_statusItem && m_store)
        m_statusItem->setAccessibilityLabel(accessibilityLabel(m_store->accounts().size()));
}

void AppDelegate::observeWake()
{
    if (m_parts.makeSleepWatcher)
        m_sleepWatcher = m_parts.makeSleepWatcher();
    if (!m_sleepWatcher)
        return;
    const QPointer<AppDelegate> self(this);
    connect(m_sleepWatcher.get(), &SleepWatcher::woke, this, [self] {
        if (self)
            self->m_store->refreshAllLater();
    });
}

void AppDelegate::togglePopover()
{
    if (m_popover->isShown()) {
        m_popover->dismiss();
        return;
    }
    if (!m_statusItem)
        return;
    // The height the user chose is held to the screen the popover opens on now.
    if (const std::optional<double> height = m_panelSizing->height())
        resizePanel(*height);
    m_openedPopover = true;
    m_popover->present(m_statusItem.get());
    m_popover->makeKey();
    m_bus.postPanelOpened();
}

void AppDelegate::showSettings()
{
    // Before launch there is nothing to show; a reopen request that early is dropped.
    if (!m_store)
        return;
    m_popover->dismiss();
    if (!m_settingsWindow) {
        auto *screen = new SettingsScreen(viewContext());
        if (m_launch.hoverAll)
            ControlContext::of(screen)->setHoverAll(true);
        screen->generalPage()->openListsWhenShown(m_launch.openRefreshList, m_launch.openAppearanceList);
        m_settingsWindow = m_platform.createSettingsWindow(screen, *m_store);
    }
    m_settingsWindow->makeKeyAndOrderFront();
}

ViewContext AppDelegate::viewContext()
{
    // Only with a controller do the update controls act, so that without one they do
    // nothing.
    return {.store = *m_store,
            .updateStatus = m_updateStatus,
            .updateActions = m_updaterController ? this : nullptr,
            .bus = m_bus};
}

bool AppDelegate::applicationShouldHandleReopen(bool)
{
    showSettings();
    return true;
}

void AppDelegate::applicationWillTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    m_focusDismissal.reset();
    if (!m_store)
        return;
    m_store->cancelLogin();
    m_store->persist();
    // A renewed credential the keyring has not stored yet is the account's only good
    // one: the store tries, without a dialog, for a little while.
    QCoro::Task<void> flushing = m_store->flushUnsaved(unsavedCredentialLimit);
    if (!flushing.isReady()) {
        QEventLoop loop;
        QTimer::singleShot(unsavedCredentialLimit, &loop, &QEventLoop::quit);
        QCoro::Task<void> waiting = quitWhenDone(std::move(flushing), &loop);
        if (!waiting.isReady())
            loop.exec();
    }
}

void AppDelegate::quit()
{
    m_platform.terminate();
}

void AppDelegate::updateFound(const QString &displayVersion)
{
    m_updateStatus.setAvailableVersion(displayVersion);
}

void AppDelegate::noUpdateFound()
{
    m_updateStatus.setAvailableVersion(std::nullopt);
}

void AppDelegate::closePopup()
{
    m_popover->dismiss();
}

void AppDelegate::activateApplication()
{
    // X11 and Wayland activate windows, not applications: the window shown next asks
    // for activation itself.
}

void AppDelegate::checkForUpdates()
{
    if (m_updaterController)
        m_updaterController->checkForUpdates();
}

void AppDelegate::resizePanel(double height)
{
    const double held =
        NuvoraMenuPanelSizing::resizedHeight(height, m_platform.screenVisibleHeight(m_statusItem.get()));
    m_panelSizing->setHeight(held);
    m_popover->setContentSize(QSize(MenuPanel::panelWidth, int(held)));
}

void AppDelegate::saveDraggedHeight()
{
    if (!m_store || m_store->ephemeral() || !m_panelSizing->height())
        return;
    const std::unique_ptr<QSettings> settings = m_parts.userSettings();
    m_panelSizing->saveAfterDrag(settings.get(), m_store->ephemeral());
}

} // namespace nuvora
