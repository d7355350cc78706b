#include "kit/SystemLook.h"

#include "kit/DesktopColorScheme.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString appearanceGroup = u"org.freedesktop.appearance"_s;
const QString schemeKey = u"color-scheme"_s;
const QString gnomeInterfaceGroup = u"org.gnome.desktop.interface"_s;
const QString animationsKey = u"enable-animations"_s;

// Read answers a variant inside a variant (the portal's first version did, and
// keeps doing so); SettingChanged sends one level. Unwrap whatever comes.
QVariant unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

ColorScheme paletteScheme()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return ColorScheme::light;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? ColorScheme::dark
                                                                                  : ColorScheme::light;
}

} // namespace

SystemLook::SystemLook(const QDBusConnection &bus, QObject *parent)
    : SystemLook(bus, DesktopColorScheme::read, parent)
{
}

SystemLook::SystemLook(const QDBusConnection &bus, DesktopScheme desktopScheme, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_readDesktopScheme(std::move(desktopScheme))
{
    if (m_readDesktopScheme)
        m_desktopScheme = m_readDesktopScheme();
    m_scheme = m_desktopScheme.value_or(paletteScheme());
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    if (!m_bus.isConnected())
        return;
    // QtDBus matches the slot's argument types by name when the connection is made;
    // a type not yet known by name then never matches, and the signal is dropped.
    qRegisterMetaType<QDBusVariant>();
    // Connecting by service name makes QtDBus deliver only what the portal's current
    // owner sends.
    m_bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    ask(appearanceGroup, schemeKey);
    ask(gnomeInterfaceGroup, animationsKey);
}

ColorScheme SystemLook::colorScheme() const { return m_scheme; }

bool SystemLook::reduceMotion() const { return m_reduceMotion; }

void SystemLook::ask(const QString &group, const QString &key)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    call << group << key;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, group, key](QDBusPendingCallWatcher *finished) { answered(group, key, finished); });
}

void SystemLook::answered(const QString &group, const QString &key, QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *call;
    // No portal, no such setting, or a malformed answer: the fallback stands.
    if (reply.isError() || reply.count() < 1)
        return;
    const bool scheme = key == schemeKey;
    if (scheme ? m_schemeChanged : m_motionChanged)
        return;
    if (take(group, key, reply.argumentAt(0)))
        publish();
}

void SystemLook::onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    if (!take(group, key, value.variant()))
        return;
    (key == schemeKey ? m_schemeChanged : m_motionChanged) = true;
    publish();
}

bool SystemLook::take(const QString &group, const QString &key, const QVariant &wrapped)
{
    const QVariant value = unwrap(wrapped);
    if (group == appearanceGroup && key == schemeKey) {
        bool ok = false;
        const uint scheme = value.toUInt(&ok);
        if (!ok)
            return false;
        m_portalScheme = scheme == 1 ? ColorScheme::dark : ColorScheme::light;
        return true;
    }
    if (group == gnomeInterfaceGroup && key == animationsKey) {
        if (value.metaType() != QMetaType::fromType<bool>())
            return false;
        m_portalReduceMotion = !value.toBool();
        return true;
    }
    return false;
}

void SystemLook::publish()
{
    const ColorScheme scheme = m_portalScheme.value_or(m_desktopScheme.value_or(paletteScheme()));
    const bool reduceMotion = m_portalReduceMotion.value_or(false);
    if (scheme == m_scheme && reduceMotion == m_reduceMotion)
        return;
    m_scheme = scheme;
    m_reduceMotion = reduceMotion;
    Q_EMIT changed();
}

bool SystemLook::eventFilter(QObject *watched, QEvent *event)
{
    // A desktop that changes its theme changes the palette Qt's platform theme gives
    // too: the desktop's setting is read again with it.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        if (m_readDesktopScheme)
            m_desktopScheme = m_readDesktopScheme();
        publish();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nuvora

#include "moc_SystemLook.cpp"
