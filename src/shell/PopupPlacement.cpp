/*
 * Computes a popup's position from plain rectangles. topLeft() picks an anchor and a screen,
 * panelEdge() finds the side of the screen the anchor sits on, besideAnchor() puts the popup on
 * the anchor's inward side, and clampInto() pulls it back into the available area. Only
 * desktopScreens() asks Qt about the real desktop; the rest depends on arguments alone.
 */
#include "shell/PopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <array>
#include <limits>

namespace nuvora::PopupPlacement {

namespace {

enum class Edge { top, bottom, left, right };

// Edges as exclusive bounds, so a zero-size anchor (the cursor) needs no special case.
struct Box {
    int left, top, right, bottom;
    // Adds the size itself because QRect::right() and bottom() name the last pixel inside, one
    // less than these bounds.
    static Box of(const QRect &r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    QPoint centre() const { return {left + (right - left) / 2, top + (bottom - top) / 2}; }
    bool contains(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
};

long long squaredDistance(const Box &box, QPoint p)
{
    // The far bounds are exclusive, hence the + 1: for a box from 0 to 1920, x = 1919 gives 0 and
    // x = 1920 gives 1.
    const long long dx = p.x() < box.left ? box.left - p.x() : p.x() >= box.right ? p.x() - box.right + 1 : 0;
    const long long dy = p.y() < box.top ? box.top - p.y() : p.y() >= box.bottom ? p.y() - box.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

const Screen *screenAt(const QList<Screen> &screens, QPoint p)
{
    for (const Screen &screen : screens) {
        if (Box::of(screen.geometry).contains(p))
            return &screen;
    }
    // The pointer refers into the caller's list, so it is valid only while that list is unchanged.
    return nullptr;
}

const Screen *nearestScreen(const QList<Screen> &screens, QPoint p)
{
    const Screen *nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const Screen &screen : screens) {
        const long long distance = squaredDistance(Box::of(screen.geometry), p);
        // Strictly less, so the first of equally near screens wins; an empty list leaves null.
        if (distance < best) {
            best = distance;
            nearest = &screen;
        }
    }
    return nearest;
}

// The screen edge whose panel holds `p`: the reserved band it lies in when the panel
// reserves space, else the nearest edge (ties go to top, then bottom, left, right,
// since horizontal panels are the common case).
Edge panelEdge(const Screen &screen, QPoint p)
{
    const Box whole = Box::of(screen.geometry);
    const Box free = Box::of(screen.available);
    if (p.y() < free.top)
        return Edge::top;
    if (p.y() >= free.bottom)
        return Edge::bottom;
    if (p.x() < free.left)
        return Edge::left;
    if (p.x() >= free.right)
        return Edge::right;
    // Reached only when no reserved band holds the point. min_element returns the first of equal
    // minima, so the order of this array is the tie-break.
    const std::array<std::pair<int, Edge>, 4> distances = {{
        {p.y() - whole.top, Edge::top},
        {whole.bottom - p.y(), Edge::bottom},
        {p.x() - whole.left, Edge::left},
        {whole.right - p.x(), Edge::right},
    }};
    return std::min_element(distances.begin(), distances.end(),
                            [](const auto &a, const auto &b) { return a.first < b.first; })
        ->second;
}

QPoint besideAnchor(const Box &anchor, Edge edge, QSize popup)
{
    const int centredX = anchor.centre().x() - popup.width() / 2;
    switch (edge) {
    case Edge::top:
        return {centredX, anchor.bottom};
    case Edge::bottom:
        return {centredX, anchor.top - popup.height()};
    case Edge::left:
        return {anchor.right, anchor.top};
    case Edge::right:
        return {anchor.left - popup.width(), anchor.top};
    }
    return {centredX, anchor.bottom};
}

// Kept inside the margin; a popup larger than the area keeps its top-left corner
// visible.
int clampInto(int value, int low, int high)
{
    // The lower bound is applied last so that it wins when low exceeds high: value 500, low 4,
    // high -20 gives 4.
    return std::max(low, std::min(value, high));
}

} // namespace

QList<Screen> desktopScreens()
{
    QList<Screen> all;
    for (const QScreen *screen : QGuiApplication::screens())
        all.append({screen->geometry(), screen->availableGeometry()});
    return all;
}

QPoint topLeft(const std::optional<QRect> &icon, QPoint cursor, const QList<Screen> &screens, QSize popup)
{
    const bool iconKnown = icon && !icon->isEmpty();
    const Box anchor = iconKnown ? Box::of(*icon) : Box{cursor.x(), cursor.y(), cursor.x(), cursor.y()};

    const Screen *screen = iconKnown ? screenAt(screens, anchor.centre()) : nullptr;
    if (!screen)
        screen = screenAt(screens, cursor);
    if (!screen)
        screen = nearestScreen(screens, cursor);
    if (!screen)
        return besideAnchor(anchor, Edge::top, popup);

    // Example: screen 1920x1080 with 30 reserved at the top, icon 24x30 at (1800, 0), popup
    // 360x500. The centre (1812, 15) means the top edge, so placed is (1632, 30), and clamping
    // gives (1556, 34).
    const QPoint placed = besideAnchor(anchor, panelEdge(*screen, anchor.centre()), popup);
    const Box area = Box::of(screen->available);
    return {clampInto(placed.x(), area.left + screenMargin, area.right - screenMargin - popup.width()),
            clampInto(placed.y(), area.top + screenMargin, area.bottom - screenMargin - popup.height())};
}

} // namespace nuvora::PopupPlacement
