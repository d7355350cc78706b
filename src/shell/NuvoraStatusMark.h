#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

// The tray's mark: the logo tile in one colour with its signal line cut out.
namespace nuvora::NuvoraStatusMark {

inline constexpr int side = 18; // device-independent pixels
inline constexpr double minimumLineWidth = 1.35;

// The mark at `devicePixelRatio` (18 x 18 at 1, 36 x 36 at 2) in `color`: a rounded
// square whose signal line is fully transparent, round ends included.
QImage image(const QColor &color, qreal devicePixelRatio);

// The installed "-symbolic" icon ("app.nuvora.Nuvora-symbolic"), which tray hosts
// recolour for their panel.
QString symbolicIconName();

// Whether the desktop can find the symbolic icon by name: the file lies where hosts
// look for it (the hicolor theme of an XDG data folder).
bool symbolicIconInstalled();

// The tray icon: named after the symbolic icon when it is installed, and in every case
// carrying the mark painted in `color` (the desktop scheme's text colour) for hosts
// that draw pixels. Call again when the scheme changes.
QIcon trayIcon(const QColor &color);

} // namespace nuvora::NuvoraStatusMark
