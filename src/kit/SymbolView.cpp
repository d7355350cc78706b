/*
 * Shows one symbol through the base view, which gets a square size and a callback that paints the
 * current symbol, weight and rotation.
 */
#include "kit/SymbolView.h"

#include <QPainter>

namespace nuvora {

// The callback reads the members when it runs, so setters only need to request a repaint. It is
// passed on before those members are initialised and must not run during base construction.
SymbolView::SymbolView(Symbol symbol, qreal pointSize, QFont::Weight weight, ForegroundStyle style, QWidget *parent)
    : GlyphView(QSizeF(SymbolIcon::side(pointSize), SymbolIcon::side(pointSize)),
                [this](QPainter &painter, const QRectF &box, const QColor &color) { paintSymbol(painter, box, color); },
                style, parent),
      m_symbol(symbol), m_weight(weight)
{
}

void SymbolView::setSymbol(Symbol symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolView::setRotation(qreal degrees)
{
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    update();
}

void SymbolView::paintSymbol(QPainter &painter, const QRectF &box, const QColor &color) const
{
    if (m_rotation != 0) {
        // Points meet these steps in reverse: centre to origin, turn, then back.
        painter.translate(box.center());
        painter.rotate(m_rotation);
        painter.translate(-box.center());
    }
    SymbolIcon::paint(painter, m_symbol, box, color, m_weight);
}

} // namespace nuvora

#include "moc_SymbolView.cpp"
