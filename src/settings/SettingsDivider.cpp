#include "settings/SettingsDivider.h"

#include "kit/KitContext.h"
#include "kit/NuvoraTheme.h"

#include <QPainter>

namespace nuvora {

SettingsDivider::SettingsDivider(qreal opacity, QWidget *parent) : QWidget(parent), m_opacity(opacity)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor SettingsDivider::color() const { return NuvoraTheme::ink(KitContext::colorScheme(this), 0.1 * m_opacity); }

void SettingsDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), color());
}

bool SettingsDivider::event(QEvent *event)
{
    if (event->type() == KitContext::changeEvent())
        update();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_SettingsDivider.cpp"
