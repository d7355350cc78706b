#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringView>

#include <optional>

class QPainter;

namespace nuvora {

// The symbols the views draw beside text, named after the symbol names they stand for
// ("chevron.down" is `chevronDown`).
enum class Symbol {
    gearshape,
    chevronDown,
    chevronRight,
    checkmark,
    clock,
    eye,
    terminal,
    asterisk,
    keyFill,
    lockShield,
    docText,
    exclamationmarkCircle,
    exclamationmarkTriangle,
    infoCircle,
    link,
    arrowUpCircleFill,
    squareAndArrowUp,
    squareAndArrowDown,
    personCropCircleBadgePlus,
};

// The project's own vector symbols, drawn on the glyph grid in one colour: outlined
// symbols are stroked with round caps and joins at a width that follows the font
// weight they stand beside; ".fill" symbols are solid with their inner mark cut out
// (transparent), so they work on any background. Symbols are decorative.
namespace SymbolIcon {

// The side of the square box a symbol takes beside text of `pointSize`: a circled
// symbol is then as tall as the point size.
qreal side(qreal pointSize);

// Draws `symbol` in `color`, centred in `box` at the largest square that fits, with
// strokes of `weight`. Overlapping parts are one shape, so a translucent colour never
// doubles up where they meet.
void paint(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &color,
           QFont::Weight weight = QFont::Normal);

} // namespace SymbolIcon
} // namespace nuvora
