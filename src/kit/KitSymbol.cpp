#include "kit/KitSymbol.h"

#include "kit/KitContext.h"

#include <QPainter>

#include <cmath>

namespace nuvora {

KitSymbol::KitSymbol(Symbol symbol, qreal pointSize, QFont::Weight weight, ForegroundStyle style, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_side(SymbolIcon::side(pointSize)), m_weight(weight), m_style(style)
{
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

void KitSymbol::setStyle(ForegroundStyle style)
{
    m_style = style;
    m_color = {};
    update();
}

void KitSymbol::setColor(Color color)
{
    m_color = std::move(color);
    update();
}

void KitSymbol::setColor(const AdaptiveColor &color, qreal opacity)
{
    setColor([color, opacity](ColorScheme scheme) { return color(scheme, opacity); });
}

QColor KitSymbol::color() const
{
    if (m_color)
        return m_color(KitContext::colorScheme(this));
    return foregroundColor(this, m_style);
}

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
