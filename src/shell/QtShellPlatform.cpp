#include "shell/QtShellPlatform.h"

#include "shell/PopupWindow.h"
#include "shell/SettingsWindow.h"
#include "shell/TrayStatusItem.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QTimer>

namespace nuvora {

QtShellPlatform::QtShellPlatform(SystemLook *look, QDBusConnection sessionBus, QObject *parent)
    : QObject(parent), m_look(look), m_hosts(std::move(sessionBus))
{
}

QtShellPlatform::~QtShellPlatform() = default;

QStringList QtShellPlatform::arguments() const
{
    return QCoreApplication::arguments();
}

void QtShellPlatform::useAccessoryPolicy()
{
    // The popup is a tool window, so nothing shows in the taskbar but the settings
    // window while it is open; closing that never ends the application.
    QApplication::setQuitOnLastWindowClosed(false);
}

void QtShellPlatform::installMainMenu(MainMenu menu)
{
    m_mainMenu = std::move(menu);
}

bool QtShellPlatform::trayHostAvailable()
{
    return m_hosts.hostRegistered();
}

void QtShellPlatform::waitForTrayHost(std::chrono::milliseconds limit, std::function<void(bool found)> done)
{
    // One waiting object per call: answering deletes it, which ends its connection
    // and its timer, so `done` runs once and nothing stays armed.
    auto *wait = new QObject(this);
    const auto answer = [this, wait, done = std::move(done)](bool found) {
        wait->deleteLater();
        QObject::disconnect(&m_hosts, nullptr, wait, nullptr);
        // Without any watcher an XEmbed tray may still come, which Qt's own tray icon
        // finds by itself once the icon exists; a watcher that comes later takes the
        // item over from it.
        if (m_item && found)
            m_item->showInNotifierHost();
        else if (m_item && !m_hosts.watcherPresent())
            m_item->showInEmbeddedTray();
        if (done)
            done(found);
    };
    connect(&m_hosts, &TrayHostWatch::hostAppeared, wait, [answer] { answer(true); });
    QTimer::singleShot(limit, wait, [this, answer] { answer(m_hosts.hostRegistered()); });
}

std::unique_ptr<StatusItem> QtShellPlatform::createStatusItem()
{
    auto item = std::make_unique<TrayStatusItem>(m_look, m_hosts.bus());
    m_item = item.get();
    connect(item.get(), &TrayStatusItem::accessibilityLabelChanged, this, &QtShellPlatform::nameTheLabelledPopup);
    // The item goes to a host as soon as one is there, the moment it has its mark,
    // tooltip and menu (before anything else of the launch), and to every watcher
    // that comes later, also after an XEmbed tray has had it.
    connect(&m_hosts, &TrayHostWatch::hostAppeared, item.get(), &TrayStatusItem::showInNotifierHost);
    if (m_hosts.hostRegistered())
        item->showInNotifierHostWhenDressed();
    return item;
}

std::unique_ptr<Popover> QtShellPlatform::createPopover()
{
    auto popup = std::make_unique<PopupWindow>();
    m_popup = popup.get();
    nameTheLabelledPopup();
    return popup;
}

std::unique_ptr<SettingsWindowHost> QtShellPlatform::createSettingsWindow(QWidget *content, Store &store)
{
    return std::make_unique<SettingsWindow>(content, store, m_look, m_mainMenu);
}

std::optional<int> QtShellPlatform::screenVisibleHeight(const StatusItem *item) const
{
    // The popup opens on the item's screen, else on the pointer's (see
    // PopupPlacement); its height is held to that screen.
    const QScreen *screen = nullptr;
    if (item) {
        if (const std::optional<QRect> geometry = item->geometry())
            screen = QGuiApplication::screenAt(geometry->center());
    }
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->availableGeometry().height();
}

void QtShellPlatform::terminate()
{
    QCoreApplication::quit();
}

void QtShellPlatform::nameTheLabelledPopup()
{
    // The tray protocol names an item only by the application's name; the item's
    // label ("Nuvora，3 个账号") names the popover it opens instead.
    if (m_popup && m_item)
        m_popup->setAccessibleName(m_item->accessibilityLabel());
}

} // namespace nuvora
