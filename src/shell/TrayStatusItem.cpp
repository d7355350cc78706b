#include "shell/TrayStatusItem.h"

#include "kit/NuvoraTheme.h"
#include "kit/SystemLook.h"
#include "shell/DBusMenuExporter.h"
#include "shell/NuvoraStatusMark.h"
#include "shell/StatusNotifierItem.h"
#include "shell/SystemTrayColors.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <utility>

namespace nuvora {

namespace {

// The pictures a StatusNotifierItem host may draw instead of the named icon: the
// sizes panels use, each drawn for its size.
constexpr int notifierPictureSides[] = {16, 22, 24, 32, 48};

ColorScheme opposite(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? ColorScheme::light : ColorScheme::dark;
}

} // namespace

TrayStatusItem::TrayStatusItem(SystemLook *look, QDBusConnection bus, TrayForeground trayForeground, QObject *parent)
    : QObject(parent)
    , m_look(look)
    , m_bus(std::move(bus))
    , m_trayForeground(trayForeground ? std::move(trayForeground) : TrayForeground(SystemTrayColors::announcedForeground))
{
    if (m_look)
        connect(m_look, &SystemLook::changed, this, &TrayStatusItem::applyMark);
}

TrayStatusItem::~TrayStatusItem()
{
    // The icon goes first, then the menu's entries one by one: a menu that goes with
    // its entries still in it leaves the tray's copies of them behind.
    m_icon.reset();
    m_notifier.reset();
    if (m_menu)
        m_menu->clear();
}

void TrayStatusItem::showMark()
{
    m_markShown = true;
    applyMark();
    showIfDressed();
}

const QString &TrayStatusItem::iconFolder()
{
    if (!m_iconFolder)
        m_iconFolder = NuvoraStatusMark::iconThemeFolder();
    return *m_iconFolder;
}

void TrayStatusItem::applyMark()
{
    if (!m_markShown)
        return;
    // The desktop's text colour, with an edge in the other scheme's: the guess may be
    // wrong for the panel, and the edge then still outlines the mark.
    const ColorScheme scheme = m_look ? m_look->colorScheme() : ColorScheme::light;
    const QColor ink = NuvoraTheme::ink(scheme);
    const QColor edge = NuvoraTheme::ink(opposite(scheme));
    if (m_notifier) {
        SniPixmaps pictures;
        for (const int side : notifierPictureSides)
            pictures.append(SniPixmap::fromImage(
                NuvoraStatusMark::icon(ink, edge).pixmap(QSize(side, side)).toImage()));
        const bool named = !iconFolder().isEmpty() || NuvoraStatusMark::symbolicIconInstalled();
        m_notifier->setIcon(named ? NuvoraStatusMark::symbolicIconName() : QString(), iconFolder(), pictures);
    }
    if (m_icon) {
        // A tray that announces its icons' colour draws them on a background meant
        // for it; then the plain mark in that colour, as hosts that recolour draw it.
        const std::optional<QColor> announced = m_trayForeground();
        const QIcon mark = announced ? NuvoraStatusMark::icon(*announced) : NuvoraStatusMark::icon(ink, edge);
        m_markKey = mark.cacheKey();
        m_icon->setIcon(mark);
    }
}

bool TrayStatusItem::showsMark() const
{
    if (!m_markShown)
        return false;
    if (m_notifier)
        return !m_notifier->iconPixmap().isEmpty();
    return m_icon && !m_icon->icon().isNull() && m_icon->icon().cacheKey() == m_markKey;
}

void TrayStatusItem::setToolTip(const QString &text)
{
    m_toolTip = text;
    if (m_notifier)
        m_notifier->setToolTip(m_toolTip);
    if (m_icon)
        m_icon->setToolTip(m_toolTip);
    showIfDressed();
}

void TrayStatusItem::setAccessibilityLabel(const QString &label)
{
    // The tray protocols have no name of their own for an item beyond the
    // application's; the label names the popover the item opens.
    m_label = label;
    Q_EMIT accessibilityLabelChanged(m_label);
}

void TrayStatusItem::setAction(std::function<void()> action)
{
    m_action = std::move(action);
}

void TrayStatusItem::setMenu(const QList<MenuItem> &items)
{
    m_menuItems = items;
    auto menu = std::make_unique<QMenu>();
    for (const MenuItem &item : items) {
        if (item.title.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.title);
        connect(action, &QAction::triggered, this, [run = item.action] {
            if (run)
                run();
        });
    }
    if (m_icon)
        m_icon->setContextMenu(menu.get());
    m_menu = std::move(menu);
    m_menuGiven = true;
    if (m_exporter)
        m_exporter->setItems(m_menuItems);
    showIfDressed();
}

bool TrayStatusItem::hasButton() const
{
    return (m_notifier && m_notifier->isExported()) || (m_icon && m_icon->isVisible());
}

void TrayStatusItem::whenInTray(std::function<void()> placed)
{
    if (!placed)
        return;
    if (m_inTray)
        placed();
    else
        m_whenInTray.append(std::move(placed));
}

void TrayStatusItem::placedInTray()
{
    m_inTray = true;
    const QList<std::function<void()>> waiting = std::exchange(m_whenInTray, {});
    for (const std::function<void()> &placed : waiting)
        placed();
}

void TrayStatusItem::performClick()
{
    if (hasButton())
        click(std::nullopt);
}

void TrayStatusItem::click(std::optional<QPoint> where)
{
    m_clickedAt = where;
    if (m_action)
        m_action();
}

std::optional<QRect> TrayStatusItem::geometry() const
{
    if (m_icon && !m_icon->geometry().isEmpty())
        return m_icon->geometry();
    // A StatusNotifierItem host tells only where it was clicked, which lies on the
    // item; hosts that do not know send the origin.
    if (m_notifier && m_clickedAt && !m_clickedAt->isNull())
        return QRect(*m_clickedAt, QSize(1, 1));
    return std::nullopt;
}

void TrayStatusItem::showInNotifierHost()
{
    if (!m_notifier) {
        m_icon.reset();
        m_exporter = std::make_unique<DBusMenuExporter>(m_bus);
        m_exporter->setItems(m_menuItems);
        m_notifier = std::make_unique<StatusNotifierItem>(m_bus, QString::fromLatin1(DBusMenuExporter::objectPath));
        m_notifier->setToolTip(m_toolTip);
        connect(m_notifier.get(), &StatusNotifierItem::activated, this, [this](QPoint where) { click(where); });
        connect(m_notifier.get(), &StatusNotifierItem::contextMenuRequested, this, [this](QPoint where) {
            if (m_menu)
                m_menu->popup(where);
        });
        connect(m_notifier.get(), &StatusNotifierItem::registered, this, &TrayStatusItem::placedInTray);
        applyMark();
    }
    m_notifier->registerWithWatcher();
}

void TrayStatusItem::showInNotifierHostWhenDressed()
{
    m_showWhenDressed = true;
    showIfDressed();
}

void TrayStatusItem::showIfDressed()
{
    if (!m_showWhenDressed || !m_markShown || m_toolTip.isEmpty() || !m_menuGiven)
        return;
    m_showWhenDressed = false;
    showInNotifierHost();
}

void TrayStatusItem::showInEmbeddedTray()
{
    if (m_icon || m_notifier)
        return;
    m_icon = std::make_unique<QSystemTrayIcon>();
    m_icon->setToolTip(m_toolTip);
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click; Qt opens the menu itself on a right click.
        if (reason == QSystemTrayIcon::Trigger)
            click(std::nullopt);
    });
    applyMark();
    m_icon->show();
    if (m_menu)
        m_icon->setContextMenu(m_menu.get());
    placedInTray();
}

} // namespace nuvora
