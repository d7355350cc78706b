/*
 * Lays out a fixed title and a count label side by side and paints a rounded capsule behind the
 * count. The capsule is drawn by the header itself from the label's geometry, so it follows the
 * label as the layout resizes it.
 */
#include "settings/SettingsListHeader.h"

#include "kit/AppFont.h"
#include "kit/ControlContext.h"
#include "kit/NuvoraTheme.h"
#include "kit/TextLabel.h"

#include <QHBoxLayout>
#include <QMargins>
#include <QPainter>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal titleSize = 15;
constexpr qreal countSize = 11;
// The count's room inside its capsule.
constexpr QMargins countPadding{8, 4, 8, 4};
constexpr int topInset = 2;
constexpr int spacing = 8;

} // namespace

SettingsListHeader::SettingsListHeader(QWidget *parent)
    : QWidget(parent), m_count(new TextLabel(u"0"_s, countSize, AppFont::medium))
{
    m_count->setWordWrap(false);
    // The padding belongs to the label, so its geometry includes it and paintEvent() needs no sum
    // of its own. A text 14 high gives a capsule of 4 + 14 + 4 = 22.
    m_count->setContentsMargins(countPadding);
    auto *title = new TextLabel(u"已连接账号"_s, titleSize, AppFont::semibold);
    title->setWordWrap(false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, topInset, 0, 0);
    row->setSpacing(spacing);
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
    // Half the height turns the short sides into half circles: a height of 22 gives a radius of
    // 11.
    const qreal radius = capsule.height() / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NuvoraTheme::surface(ControlContext::colorScheme(this)));
    painter.drawRoundedRect(capsule, radius, radius);
}

bool SettingsListHeader::event(QEvent *event)
{
    // The colour scheme is looked up while painting, so a repaint is enough to pick up a change.
    // The event still goes on to QWidget afterwards.
    if (event->type() == ControlContext::changeEvent())
        update();
    return QWidget::event(event);
}

} // namespace nuvora

#include "moc_SettingsListHeader.cpp"
