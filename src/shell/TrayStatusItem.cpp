#include "shell/TrayStatusItem.h"

#include "kit/NuvoraTheme.h"
#include "kit/SystemLook.h"
#include "shell/NuvoraStatusMark.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace nuvora {

TrayStatusItem::TrayStatusItem(SystemLook *look, QObject *parent) : QObject(parent), m_look(look)
{
    if (m_look)
        connect(m_look, &SystemLook::changed, this, &TrayStatusItem::applyMark);
}

TrayStatusItem::~TrayStatusItem()
{
    // The icon goes first, then the menu's entries one by one: a menu that goes with
    // its entries still in it leaves the tray's copies of them behind.
    m_icon.reset();
    if (m_menu)
        m_menu->clear();
}

void TrayStatusItem::showMark()
{
    m_markShown = true;
    applyMark();
}

void TrayStatusItem::applyMark()
{
    if (!m_markShown || !m_icon)
        return;
    const ColorScheme scheme = m_look ? m_look->colorScheme() : ColorScheme::light;
    const QIcon mark = NuvoraStatusMark::trayIcon(NuvoraTheme::ink(scheme));
    m_markKey = mark.cacheKey();
    m_icon->setIcon(mark);
}

bool TrayStatusItem::showsMark() const
{
    return m_markShown && m_icon && !m_icon->icon().isNull() && m_icon->icon().cacheKey() == m_markKey;
}

void TrayStatusItem::setToolTip(const QString &text)
{
    m_toolTip = text;
    if (m_icon)
        m_icon->setToolTip(m_toolTip);
}

void TrayStatusItem::setAccessibilityLabel(const QString &label)
{
    // The tray protocol has no name of its own for an item beyond the application's;
    // the label names the popover the item opens.
    m_label = label;
    Q_EMIT accessibilityLabelChanged(m_label);
}

void TrayStatusItem::setAction(std::function<void()> action)
{
    m_action = std::move(action);
}

void TrayStatusItem::setMenu(const QList<MenuItem> &items)
{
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
}

bool TrayStatusItem::hasButton() const
{
    return m_icon && m_icon->isVisible();
}

void TrayStatusItem::performClick()
{
    if (hasButton())
        click();
}

void TrayStatusItem::click()
{
    if (m_action)
        m_action();
}

std::optional<QRect> TrayStatusItem::geometry() const
{
    if (!m_icon || m_icon->geometry().isEmpty())
        return std::nullopt;
    return m_icon->geometry();
}

void TrayStatusItem::install()
{
    if (m_icon)
        return;
    m_icon = std::make_unique<QSystemTrayIcon>();
    m_icon->setToolTip(m_toolTip);
    connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A left click; the host (or Qt, on an XEmbed tray) opens the menu itself.
        if (reason == QSystemTrayIcon::Trigger)
            click();
    });
    applyMark();
    m_icon->show();
    // The menu is attached once the item is in the tray: exporting it takes a few
    // milliseconds that need not come before the item shows. A host asks for it no
    // sooner than this turn of the event loop ends.
    if (m_menu)
        m_icon->setContextMenu(m_menu.get());
}

} // namespace nuvora
