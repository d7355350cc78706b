#pragma once

#include <QColor>
#include <QList>

#include <optional>

// The colours an XEmbed tray announces for its icons: the System Tray Protocol's
// _NET_SYSTEM_TRAY_COLORS on the tray manager's window, twelve 16-bit channels
// (normal, error, warning and success as red, green, blue). Trays that set it (Xfce's,
// GNOME's) draw icons on a background these colours are meant for.
namespace nuvora::SystemTrayColors {

// The normal (foreground) colour from the property's values; none when they are too
// few.
std::optional<QColor> foreground(const QList<quint32> &property);

// The foreground the tray on the application's X display announces now; none off X,
// without a tray, or when the tray announces nothing.
std::optional<QColor> announcedForeground();

} // namespace nuvora::SystemTrayColors
