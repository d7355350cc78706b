#include "kit/GlyphView.h"

#include <QPainter>

#include <cmath>

namespace nuvora {

GlyphView::GlyphView(const QSizeF &box, Painter painter, const QColor &color, QWidget *parent)
    : QWidget(parent), m_box(box), m_painter(std::move(painter)), m_color(color)
{
    setFixedSize(static_cast<int>(std::ceil(box.width())), static_cast<int>(std::ceil(box.height())));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphView::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void GlyphView::paintEvent(QPaintEvent *)
{
    QRectF box(QPointF(), m_box);
    box.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    m_painter(painter, box, m_color);
}

} // namespace nuvora
