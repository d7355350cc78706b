#include "kit/SymbolView.h"

#include "kit/ControlContext.h"

#include <QPainter>

#include <cmath>

namespace nuvora {

SymbolView::SymbolView(Symbol symbol, qreal pointSize, QFont::Weight weight, ForegroundStyle style, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_side(SymbolIcon::side(pointSize)), m_weight(weight), m_color(style)
{
    const int side = int(std::ceil(m_side));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(Symbol symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolView::setForeground(const ForegroundColor &color)
{
    m_color = color;
    update();
}

QColor SymbolView::color() const { return m_color.resolve(this); }

void SymbolView::setRotation(qreal degrees)
{
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    update();
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QRectF box(0, 0, m_side, m_side);
    box.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_rotation != 0) {
        painter.translate(box.center());
        painter.rotate(m_rotation);
        painter.translate(-box.center());
    }
    SymbolIcon::paint(painter, m_symbol, box, color(), m_weight);
}

bool SymbolView::event(QEvent *event)
{
    if (event->type() == ControlContext::changeEvent())
        update();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_SymbolView.cpp"
