#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace nuvora {

// The actions of a settings account row, in the row's order.
enum class AccountActionKind {
    up,
    down,
    refresh,
    delete_, // "delete" is reserved in C++
};

// The two-tone glyphs of the account-row actions: a base-colour mark over parts in a
// lighter tone of the same colour. The icon is decorative; its button carries the label.
namespace AccountActionIcon {

// The icon's fixed side in points.
inline constexpr qreal side = 18;

// Draws `kind` scaled into `target` in `base`: the enclosing control's foreground, or
// the palette's ink outside any control. The lighter parts use `base` at 0.64 of its
// opacity, so a faded (disabled) base fades the whole glyph.
void paint(QPainter &painter, AccountActionKind kind, const QRectF &target, const QColor &base);

} // namespace AccountActionIcon
} // namespace nuvora
