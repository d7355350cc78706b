#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where the tray popup opens. A pure function of what the desktop tells us, so every
// panel layout can be checked without a screen.
namespace nuvora::PopupPlacement {

struct Screen {
    QRect geometry;  // the whole screen, in global coordinates
    QRect available; // less the panels' reserved space
};

// Distance kept between the popup and the edges of the screen's available area.
inline constexpr int screenMargin = 4;

// The desktop's screens as the application sees them now: what topLeft() is given
// when it places a popup for real.
QList<Screen> desktopScreens();

// The popup's top-left corner. The anchor is the icon when its geometry is known and
// not empty, else the cursor (StatusNotifierItem hosts do not tell where the icon
// is). The screen is the one holding the icon, else the one holding the cursor, else
// the nearest to the cursor. The popup opens away from the screen edge the anchor
// sits on: below it for a top panel, above it for a bottom panel, beside it for a
// left or right panel, and is then kept `screenMargin` inside the screen's available area.
// With no screens at all it opens below the anchor, unclamped.
QPoint topLeft(const std::optional<QRect> &icon, QPoint cursor, const QList<Screen> &screens, QSize popup);

} // namespace nuvora::PopupPlacement
