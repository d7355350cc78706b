#pragma once

#include "kit/ColorScheme.h"

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <optional>

class QDBusPendingCallWatcher;
class QDBusVariant;

namespace nuvora {

// The desktop's colour scheme and reduce-motion setting, read from the desktop
// portal's Settings interface and followed live through its SettingChanged signal:
// "org.freedesktop.appearance" "color-scheme" (1 = dark, anything else light) and,
// where the desktop offers it, GNOME's "org.gnome.desktop.interface"
// "enable-animations" (false = reduce motion).
//
// Without the portal's scheme, or until it answers, the desktop's own setting decides
// (the GTK theme or prefer-dark switch, see DesktopColorScheme), and where the desktop
// sets none the application palette's window colour (dark when its lightness is below
// the middle); motion stays on. Nothing waits on the bus: the portal is asked
// asynchronously and changes arrive as changed(). The application makes one on the
// session bus and hands it to the windows it roots.
class SystemLook final : public QObject {
    Q_OBJECT
public:
    // Reads the desktop's own light or dark setting; none when it has none.
    using DesktopScheme = std::function<std::optional<ColorScheme>()>;

    // A look that asks the portal on `bus`; tests hand in a private bus.
    explicit SystemLook(const QDBusConnection &bus, QObject *parent = nullptr);
    // The same with the desktop's setting read by `desktopScheme` (tests hand in
    // their own; none reads nothing).
    SystemLook(const QDBusConnection &bus, DesktopScheme desktopScheme, QObject *parent = nullptr);

    ColorScheme colorScheme() const;
    bool reduceMotion() const;

Q_SIGNALS:
    // The scheme or the reduce-motion setting changed.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void ask(const QString &group, const QString &key);
    void answered(const QString &group, const QString &key, QDBusPendingCallWatcher *call);
    // Takes a portal value; returns whether it was one of the two settings.
    bool take(const QString &group, const QString &key, const QVariant &value);
    void publish();

    QDBusConnection m_bus;
    DesktopScheme m_readDesktopScheme;
    std::optional<ColorScheme> m_desktopScheme;
    std::optional<ColorScheme> m_portalScheme;
    std::optional<bool> m_portalReduceMotion;
    // A setting that has changed live is newer than any answer still on its way.
    bool m_schemeChanged = false;
    bool m_motionChanged = false;
    ColorScheme m_scheme = ColorScheme::light;
    bool m_reduceMotion = false;
};

} // namespace nuvora
