#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>

#include <optional>

// The tray's mark: the logo tile in one colour with its signal line cut out.
namespace nuvora::NuvoraStatusMark {

inline constexpr int side = 18; // device-independent pixels
inline constexpr double minimumLineWidth = 1.35;
// The contrasting edge of a mark drawn for a panel whose colour is not known.
inline constexpr double edgeWidth = 1.0;

// The mark at `devicePixelRatio` (`side` square, times the ratio) in `color`: a rounded
// square whose signal line is fully transparent, round ends included.
//
// With an `edge`, the mark for a panel of unknown colour: the tile's outer edge and
// the signal line are drawn in `edge` instead of being left transparent, so that on
// a panel of the tile's own colour the edge still outlines the mark.
QImage image(const QColor &color, qreal devicePixelRatio, const std::optional<QColor> &edge = std::nullopt);

// The "-symbolic" icon's name ("app.nuvora.Nuvora-symbolic"), which tray hosts look up
// and recolour for their panel.
QString symbolicIconName();

// The folder of icon themes that holds the symbolic icon beside the program: the
// installed share/icons relative to the executable, else the build's own icon
// folder; empty when neither holds it.
QString iconThemeFolder();

// Whether the desktop finds the symbolic icon by name without a folder of ours: the
// file lies in the hicolor theme of an XDG data folder.
bool symbolicIconInstalled();

// The painted mark as an icon at any size (for trays that draw pixels).
QIcon icon(const QColor &color, const std::optional<QColor> &edge = std::nullopt);

} // namespace nuvora::NuvoraStatusMark
