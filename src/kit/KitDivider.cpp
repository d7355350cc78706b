/*
 * Fills its contents rectangle with faint ink, looking the scheme up on every paint, so a
 * KitContext change event needs only a repaint.
 */
#include "kit/KitDivider.h"

#include "kit/KitContext.h"
#include "kit/NuvoraTheme.h"

#include <QPainter>

namespace nuvora {

namespace {

constexpr qreal separatorOpacity = 0.1;

} // namespace

KitDivider::KitDivider(qreal opacity, QWidget *parent) : QWidget(parent), m_opacity(opacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor KitDivider::color() const
{
    // The two opacities multiply: a divider made with 0.5 draws its ink at 0.1 * 0.5 = 0.05.
    return NuvoraTheme::ink(KitContext::colorScheme(this), separatorOpacity * m_opacity);
}

QSize KitDivider::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Side margins of 12 each give a hint of 24 by 1, as the line asks for no width of its own.
    return {margins.left() + margins.right(), 1};
}

void KitDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(contentsRect(), color());
}

bool KitDivider::event(QEvent *event)
{
    if (event->type() == KitContext::changeEvent())
        update();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_KitDivider.cpp"
