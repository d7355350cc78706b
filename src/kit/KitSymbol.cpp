/*
 * Paints one symbol in a square centred in a fixed-size widget, turned when a rotation is set. The
 * setters store their value and schedule a repaint, as a KitContext change event does; the colour
 * is resolved while painting.
 */
#include "kit/KitSymbol.h"

#include "kit/KitContext.h"

#include <QPainter>

#include <cmath>

namespace nuvora {

KitSymbol::KitSymbol(Symbol symbol, qreal pointSize, QFont::Weight weight, ForegroundStyle style, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_side(SymbolIcon::side(pointSize)), m_weight(weight), m_color(style)
{
    // The widget takes whole pixels while painting keeps the exact side: a side of 14.4 gives a
    // widget of 15 with the box centred in it.
    const int side = int(std::ceil(m_side));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KitSymbol::setSymbol(Symbol symbol)
{
    m_symbol = symbol;
    update();
}

void KitSymbol::setForeground(const ForegroundColor &color)
{
    m_color = color;
    update();
}

QColor KitSymbol::color() const { return m_color.resolve(this); }

void KitSymbol::setRotation(qreal degrees)
{
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    update();
}

void KitSymbol::paintEvent(QPaintEvent *)
{
    QRectF box(0, 0, m_side, m_side);
    box.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_rotation != 0) {
        // Moves the origin to the box's centre, turns, and moves it back; without this the symbol
        // would swing about the widget's top left corner.
        painter.translate(box.center());
        painter.rotate(m_rotation);
        painter.translate(-box.center());
    }
    SymbolIcon::paint(painter, m_symbol, box, color(), m_weight);
}

bool KitSymbol::event(QEvent *event)
{
    if (event->type() == KitContext::changeEvent())
        update();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_KitSymbol.cpp"
