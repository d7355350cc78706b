#pragma once

#include "shell/StatusItem.h"

#include <QColor>
#include <QDBusConnection>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;

namespace nuvora {

class DBusMenuExporter;
class StatusNotifierItem;
class SystemLook;

// The status item on the desktop's tray. Where a StatusNotifierItem host is there it
// is an item of our own on the session bus (StatusNotifierItem with its menu over
// DBusMenuExporter), which names the symbolic icon and the folder holding it, so that
// the host recolours the mark for its panel. On a desktop without any watcher it is
// Qt's XEmbed tray icon, whose picture the tray draws as it is: the mark in the
// colour the tray announces, else the mark with a contrasting edge, which shows on
// light and dark panels alike. A host that comes later takes the item over.
//
// Everything set before the item is shown is kept and applied when it is.
class TrayStatusItem final : public QObject, public StatusItem {
    Q_OBJECT
public:
    using TrayForeground = std::function<std::optional<QColor>()>;

    // `look` (may be null: light) gives the desktop's colour scheme; `bus` is where the
    // StatusNotifierItem goes; `trayForeground` reads the colour an XEmbed tray
    // announces (by default the display's own tray).
    explicit TrayStatusItem(SystemLook *look, QDBusConnection bus = QDBusConnection::sessionBus(),
                            TrayForeground trayForeground = {}, QObject *parent = nullptr);
    ~TrayStatusItem() override;

    void showMark() override;
    void setToolTip(const QString &text) override;
    void setAccessibilityLabel(const QString &label) override;
    void setAction(std::function<void()> action) override;
    void setMenu(const QList<MenuItem> &items) override;
    std::optional<QRect> geometry() const override;
    bool hasButton() const override;
    void whenInTray(std::function<void()> placed) override;
    void performClick() override;
    bool showsMark() const override;
    // A tray icon has no text of its own beside its image.
    QString title() const override { return {}; }

    // Shows the item to the StatusNotifierItem host the watcher reports, in place of
    // the XEmbed icon; again after a new watcher has come, to register with it.
    void showInNotifierHost();
    // Shows the item to the host as soon as it has its mark, its tooltip and its menu.
    void showInNotifierHostWhenDressed();
    // Shows the item as an XEmbed tray icon, for a desktop without a watcher; nothing
    // once it is with a notifier host.
    void showInEmbeddedTray();

    bool isInstalled() const { return m_notifier || m_icon; }
    StatusNotifierItem *notifierItem() const { return m_notifier.get(); }
    DBusMenuExporter *menuExporter() const { return m_exporter.get(); }
    QSystemTrayIcon *trayIcon() const { return m_icon.get(); }
    QMenu *menu() const { return m_menu.get(); }
    const QString &accessibilityLabel() const { return m_label; }

Q_SIGNALS:
    void accessibilityLabelChanged(const QString &label);

private:
    void applyMark();
    void click(std::optional<QPoint> where);
    void placedInTray();
    void showIfDressed();
    const QString &iconFolder();

    QPointer<SystemLook> m_look;
    QDBusConnection m_bus;
    TrayForeground m_trayForeground;
    bool m_markShown = false;
    bool m_menuGiven = false;
    bool m_showWhenDressed = false;
    // The XEmbed icon's mark as last given to it.
    qint64 m_markKey = 0;
    std::optional<QString> m_iconFolder;
    QString m_toolTip;
    QString m_label;
    std::function<void()> m_action;
    bool m_inTray = false;
    QList<std::function<void()>> m_whenInTray;
    QList<MenuItem> m_menuItems;
    std::unique_ptr<QMenu> m_menu;
    // Where the host last said the item was clicked.
    std::optional<QPoint> m_clickedAt;
    std::unique_ptr<DBusMenuExporter> m_exporter;
    std::unique_ptr<StatusNotifierItem> m_notifier;
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace nuvora
