#include "settings/SettingsListHeader.h"

#include "kit/KitContext.h"
#include "kit/KitFont.h"
#include "kit/KitLabel.h"
#include "kit/NuvoraTheme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace nuvora {

using namespace Qt::StringLiterals;

SettingsListHeader::SettingsListHeader(QWidget *parent) : QWidget(parent), m_count(new KitLabel(u"0"_s, 11, KitFont::medium))
{
    m_count->setWordWrap(false);
    m_count->setContentsMargins(8, 4, 8, 4);
    auto *title = new KitLabel(u"已连接账号"_s, 15, KitFont::semibold);
    title->setWordWrap(false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 0);
    row->setSpacing(8);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addWidget(m_count, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

void SettingsListHeader::setCount(qsizetype count)
{
    // Plain decimal digits, no grouping.
    m_count->setText(QString::number(count));
}

void SettingsListHeader::paintEvent(QPaintEvent *)
{
    // The capsule behind the count, as large as the count with its padding.
    const QRectF capsule = m_count->geometry();
    const qreal radius = capsule.height() / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NuvoraTheme::surface(KitContext::colorScheme(this)));
    painter.drawRoundedRect(capsule, radius, radius);
}

bool SettingsListHeader::event(QEvent *event)
{
    if (event->type() == KitContext::changeEvent())
        update();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_SettingsListHeader.cpp"
