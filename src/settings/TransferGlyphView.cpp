/*
 * Adapts TransferDuotoneIcon::paint() to the painter callback that GlyphView takes.
 */
#include "settings/TransferGlyphView.h"

namespace nuvora {

namespace {

GlyphView::Painter transferGlyph(TransferIconKind kind)
{
    return [kind](QPainter &painter, const QRectF &box, const QColor &color) {
        TransferDuotoneIcon::paint(painter, kind, box, color);
    };
}

} // namespace

TransferGlyphView::TransferGlyphView(TransferIconKind kind, qreal size, QWidget *parent)
    : GlyphView(QSizeF(size, size), transferGlyph(kind), ForegroundStyle::primary, parent), m_kind(kind)
{
}

void TransferGlyphView::setKind(TransferIconKind kind)
{
    m_kind = kind;
    // The old callback holds its own copy of the kind, so changing m_kind alone would leave the
    // previous glyph in use.
    setPainter(transferGlyph(kind));
}

} // namespace nuvora

#include "moc_TransferGlyphView.cpp"
