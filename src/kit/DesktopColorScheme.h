#pragma once

#include "kit/ColorScheme.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The desktop's own light or dark setting, for desktops without the portal's colour
// scheme: what GTK applications go by, the theme name an XSETTINGS manager (Xfce's,
// MATE's, Cinnamon's) publishes, else the theme name and prefer-dark switch of GTK's
// settings.ini. A theme named "...dark..." is dark, as such themes are named.
namespace nuvora::DesktopColorScheme {

struct GtkSettings {
    std::optional<QString> themeName;
    std::optional<bool> preferDark;
};

// Dark when prefer-dark is on or the theme's name says dark, light for any other
// named theme or an explicit prefer-dark off; none when nothing is set.
std::optional<ColorScheme> of(const GtkSettings &settings);

// "gtk-theme-name" and "gtk-application-prefer-dark-theme" of a settings.ini's
// [Settings] group.
GtkSettings fromSettingsIni(const QByteArray &ini);

// "Net/ThemeName" of an _XSETTINGS_SETTINGS property; none when absent or the data is
// malformed.
std::optional<QString> themeNameFromXSettings(const QByteArray &property);

// The setting on this desktop now: the XSETTINGS manager's theme name on the
// application's X display, GTK's settings.ini in the XDG configuration folders.
std::optional<ColorScheme> read();

} // namespace nuvora::DesktopColorScheme
