/*
 * Answers a tray host's questions about a flat menu over D-Bus and turns its click events into
 * actions. An id is a position: 0 is the root and id n is entry n - 1 of the current list, so
 * replacing the list gives the ids new meanings. Each replacement raises the revision and
 * announces it, and the host reads the layout again. Every click, single or grouped, ends in one
 * function that runs the entry's action from the event loop.
 */
#include "shell/DBusMenuExporter.h"

#include <QGuiApplication>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace nuvora {

DBusMenuExporter::DBusMenuExporter(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
    registerStatusNotifierTypes();
    // False on a closed bus or when the path is already taken; the destructor then leaves the path
    // alone, since the object there is not this one.
    m_exported = m_bus.isConnected()
                 && m_bus.registerObject(QString::fromLatin1(objectPath), this,
                                         QDBusConnection::ExportScriptableSlots
                                             | QDBusConnection::ExportScriptableSignals
                                             | QDBusConnection::ExportAllProperties);
}

DBusMenuExporter::~DBusMenuExporter()
{
    if (m_exported)
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

void DBusMenuExporter::setItems(const QList<MenuItem> &items)
{
    m_items = items;
    // The count starts at 1, so the first list is announced as revision 2; parent 0 tells the host
    // that the whole menu is out of date.
    ++m_revision;
    Q_EMIT LayoutUpdated(m_revision, 0);
}

QString DBusMenuExporter::textDirection() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? u"rtl"_s : u"ltr"_s;
}

QString DBusMenuExporter::status() const
{
    return u"normal"_s;
}

// The id must be a known one, since the entry is looked up without a check; every caller asks
// knows() first.
QVariantMap DBusMenuExporter::properties(int id, const QStringList &names) const
{
    QVariantMap all;
    if (id == 0) {
        all.insert(u"children-display"_s, u"submenu"_s);
    } else {
        const MenuItem &item = m_items.at(id - 1);
        if (item.title.isEmpty()) {
            all.insert(u"type"_s, u"separator"_s);
        } else {
            // An underscore marks a mnemonic in this protocol; a literal one is doubled.
            all.insert(u"label"_s, QString(item.title).replace(u'_', u"__"_s));
        }
        all.insert(u"enabled"_s, true);
        all.insert(u"visible"_s, true);
    }
    // No names means every property; otherwise names the entry does not have are left out of the
    // answer.
    if (names.isEmpty())
        return all;
    QVariantMap asked;
    for (const QString &name : names) {
        if (all.contains(name))
            asked.insert(name, all.value(name));
    }
    return asked;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList &propertyNames,
                                 DBusMenuLayoutItem &layout)
{
    if (!knows(parentId)) {
        layout = {};
        return m_revision;
    }
    layout = {parentId, properties(parentId, propertyNames), {}};
    // There is a single level, so every depth but 0 gives the same answer: with three entries,
    // depths 1 and -1 both list ids 1 to 3. An entry asked for as parent has no children.
    if (parentId == 0 && recursionDepth != 0) {
        for (int id = 1; id <= m_items.size(); ++id)
            layout.children.append({id, properties(id, propertyNames), {}});
    }
    return m_revision;
}

DBusMenuItemList DBusMenuExporter::GetGroupProperties(const QList<int> &ids, const QStringList &propertyNames)
{
    DBusMenuItemList found;
    for (const int id : ids) {
        if (knows(id))
            found.append({id, properties(id, propertyNames)});
    }
    return found;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString &name)
{
    return QDBusVariant(knows(id) ? properties(id, {name}).value(name) : QVariant(QString()));
}

void DBusMenuExporter::Event(int id, const QString &eventId, const QDBusVariant &, uint)
{
    run(id, eventId);
}

// Only unknown ids are reported back; a known entry with an event other than a click is passed
// over in silence.
QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList &events)
{
    QList<int> unknown;
    for (const DBusMenuEvent &event : events) {
        if (!knows(event.id))
            unknown.append(event.id);
        else
            run(event.id, event.eventId);
    }
    return unknown;
}

bool DBusMenuExporter::AboutToShow(int)
{
    return false; // the entries never change while the menu is open
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int> &ids, QList<int> &idErrors)
{
    idErrors.clear();
    for (const int id : ids) {
        if (!knows(id))
            idErrors.append(id);
    }
    return {};
}

bool DBusMenuExporter::run(int id, const QString &eventId)
{
    // The root is known but has no entry behind it: id 0 would look up index -1.
    if (id <= 0 || !knows(id) || eventId != u"clicked"_s)
        return false;
    // After the answer has gone back: the action may open windows or end the
    // application, and the host waits for its answer meanwhile.
    QTimer::singleShot(0, this, [action = m_items.at(id - 1).action] {
        // This is the action copied when the click came, so a list replaced in between does not
        // change what runs. Separators may have none.
        if (action)
            action();
    });
    return true;
}

} // namespace nuvora
