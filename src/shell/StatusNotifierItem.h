#pragma once

#include "shell/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QPoint>

namespace nuvora {

// The application's org.kde.StatusNotifierItem on the session bus, under a bus name
// of its own, registered with the desktop's StatusNotifierWatcher. Beside the painted
// pictures it names the "-symbolic" icon and the folder that holds it
// (IconThemePath), so that a host finds the icon and recolours it for its panel
// whether the application is installed or not. Its menu is exported apart (see
// DBusMenuExporter) and named here.
class StatusNotifierItem final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(nuvora::SniPixmaps IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noName)
    Q_PROPERTY(nuvora::SniPixmaps OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noName)
    Q_PROPERTY(nuvora::SniPixmaps AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noName)
    Q_PROPERTY(nuvora::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    static constexpr char objectPath[] = "/StatusNotifierItem";

    // Takes a bus name of its own on `bus` and exports itself; `menuPath` names the
    // exported menu.
    StatusNotifierItem(QDBusConnection bus, const QString &menuPath, QObject *parent = nullptr);
    ~StatusNotifierItem() override;

    bool isExported() const { return m_exported; }
    QString serviceName() const { return m_service; }

    // Registers with the watcher that owns the watcher's name now, unless this item is
    // already registered with that very watcher.
    void registerWithWatcher();

    // The icon a host looks up by name in `themePath` (a folder of icon themes), and
    // the pictures for hosts that draw pixels.
    void setIcon(const QString &name, const QString &themePath, const SniPixmaps &pixmaps);
    void setToolTip(const QString &text);

    QString category() const;
    QString id() const;
    QString title() const;
    QString status() const;
    int windowId() const { return 0; }
    QString iconThemePath() const { return m_themePath; }
    QString iconName() const { return m_iconName; }
    SniPixmaps iconPixmap() const { return m_pixmaps; }
    QString noName() const { return {}; }
    SniPixmaps noPixmaps() const { return {}; }
    SniToolTip toolTip() const;
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return m_menu; }

public Q_SLOTS:
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString &orientation);

Q_SIGNALS:
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString &status);

    // A left click at a point on the screen, as far as the host tells it.
    void activated(QPoint where);
    // The host asks the item to show its menu itself.
    void contextMenuRequested(QPoint where);
    // A watcher took the item in: a host shows it now.
    void registered();

private:
    QDBusConnection m_bus;
    QString m_service;
    bool m_exported = false;
    // The unique bus name of the watcher this item last registered with.
    QString m_registeredWith;
    QDBusObjectPath m_menu;
    QString m_iconName;
    QString m_themePath;
    SniPixmaps m_pixmaps;
    QString m_toolTip;
};

} // namespace nuvora
