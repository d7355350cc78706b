/*
 * Runs a supplied paint function in a box centred in a fixed-size widget. The colour is resolved
 * at each paint, so the setters and a ControlContext change event only have to schedule a repaint.
 */
#include "kit/GlyphView.h"

#include "kit/ControlContext.h"

#include <QPainter>

#include <cmath>

namespace nuvora {

GlyphView::GlyphView(const QSizeF &box, Painter painter, ForegroundColor color, QWidget *parent)
    : QWidget(parent), m_box(box), m_painter(std::move(painter)), m_color(std::move(color))
{
    // Rounded up so that a fractional box fits whole: a width of 12.5 gives a widget of 13, and
    // painting centres the box with 0.25 to spare on each side.
    setFixedSize(static_cast<int>(std::ceil(box.width())), static_cast<int>(std::ceil(box.height())));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GlyphView::setForeground(const ForegroundColor &color)
{
    m_color = color;
    update();
}

QColor GlyphView::color() const { return m_color.resolve(this); }

void GlyphView::setPainter(Painter painter)
{
    m_painter = std::move(painter);
    update();
}

void GlyphView::paintEvent(QPaintEvent *)
{
    QRectF box(QPointF(), m_box);
    box.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_painter(painter, box, color());
}

bool GlyphView::event(QEvent *event)
{
    if (event->type() == ControlContext::changeEvent())
        update();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_GlyphView.cpp"
