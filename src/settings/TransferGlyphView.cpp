#include "settings/TransferGlyphView.h"

#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"

#include <QPainter>

#include <cmath>

namespace nuvora {

TransferGlyphView::TransferGlyphView(TransferIconKind kind, qreal size, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_size(size)
{
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TransferGlyphView::setKind(TransferIconKind kind)
{
    m_kind = kind;
    update();
}

QColor TransferGlyphView::color() const
{
    return ControlContext::controlForeground(this).value_or(NuvoraTheme::ink(ControlContext::colorScheme(this)));
}

void TransferGlyphView::paintEvent(QPaintEvent *)
{
    QRectF box(0, 0, m_size, m_size);
    box.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    TransferDuotoneIcon::paint(painter, m_kind, box, color());
}

bool TransferGlyphView::event(QEvent *event)
{
    if (event->type() == ControlContext::changeEvent())
        update();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_TransferGlyphView.cpp"
