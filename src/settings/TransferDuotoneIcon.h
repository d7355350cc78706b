#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace nuvora {

// The glyphs of the account-transfer sheet: the export and merge headers, the
// shield of the notice on what a transfer file holds, the password field's lock and
// the confirmation field's check.
enum class TransferIconKind {
    export_, // "export" is reserved in C++
    merge,
    shield,
    lock,
    check,
};

// The transfer sheet's two-tone glyphs, at any size the caller chooses. Decorative;
// the text beside each glyph carries its meaning.
namespace TransferDuotoneIcon {

// Draws `kind` scaled into `target` in `base`: the enclosing control's foreground, or
// the palette's ink outside any control. The lighter parts use `base` at part of its
// opacity.
void paint(QPainter &painter, TransferIconKind kind, const QRectF &target, const QColor &base);

} // namespace TransferDuotoneIcon
} // namespace nuvora
