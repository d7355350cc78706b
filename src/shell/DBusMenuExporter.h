#pragma once

#include "shell/StatusItem.h"
#include "shell/StatusNotifierTypes.h"

#include <QDBusConnection>
#include <QObject>

namespace nuvora {

// The status item's context menu over com.canonical.dbusmenu, which tray hosts read
// to show the menu themselves on a right click: one level of entries (a separator is
// an entry without a title) under the root entry 0; a click on an entry runs its
// action once the host has had its answer.
class DBusMenuExporter final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    static constexpr char objectPath[] = "/MenuBar";

    // Exports itself on `bus` at objectPath; `bus` must stay connected meanwhile.
    explicit DBusMenuExporter(QDBusConnection bus, QObject *parent = nullptr);
    ~DBusMenuExporter() override;

    bool isExported() const { return m_exported; }
    void setItems(const QList<MenuItem> &items);

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const;
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                nuvora::DBusMenuLayoutItem &layout);
    Q_SCRIPTABLE nuvora::DBusMenuItemList GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString &name);
    Q_SCRIPTABLE void Event(int id, const QString &eventId, const QDBusVariant &data, uint timestamp);
    Q_SCRIPTABLE QList<int> EventGroup(const nuvora::DBusMenuEventList &events);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors);

Q_SIGNALS:
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const nuvora::DBusMenuItemList &updatedProps,
                                             const nuvora::DBusMenuItemKeysList &removedProps);
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

private:
    QVariantMap properties(int id, const QStringList &names) const;
    bool knows(int id) const { return id >= 0 && id <= m_items.size(); }
    // Runs an entry's action; false for an unknown entry or event.
    bool run(int id, const QString &eventId);

    QDBusConnection m_bus;
    bool m_exported = false;
    QList<MenuItem> m_items;
    uint m_revision = 1;
};

} // namespace nuvora
