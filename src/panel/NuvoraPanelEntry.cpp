/*
 * Fades a panel section in while it rises into place, leaving its layout position alone. One
 * progress value drives both: each change runs apply(), which derives opacity and offset from it
 * and passes them to a graphics effect on the section. The entrance plays on the section's first
 * show and again at each panelOpened signal. The entry is a child of the section and goes away
 * with it.
 */
#include "panel/NuvoraPanelEntry.h"

#include "kit/KitAnimation.h"
#include "kit/KitContext.h"
#include "kit/KitEasing.h"
#include "kit/UiBus.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QPainter>
#include <QWidget>

namespace nuvora {

// Draws the section at an opacity and lowered by an offset, without moving it in its
// layout. Switched off while the section stands in place, so a resting panel paints
// its sections directly.
class NuvoraPanelEntry::Effect final : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;

    void set(qreal opacity, qreal offset)
    {
        if (opacity == m_opacity && offset == m_offset)
            return;
        m_opacity = opacity;
        m_offset = offset;
        setEnabled(opacity < 1 || offset != 0);
        updateBoundingRect();
        update();
    }

    // The picture is painted m_offset lower than its source, so the bounds grow downwards by as
    // much; without that the lowered strip would be cut off or not repainted.
    QRectF boundingRectFor(const QRectF &rect) const override { return rect.adjusted(0, 0, 0, m_offset); }

protected:
    void draw(QPainter *painter) override
    {
        if (m_opacity <= 0)
            return;
        QPoint origin;
        // The whole section comes as one picture, so overlapping children fade together instead of
        // showing through each other.
        const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
        painter->save();
        painter->setOpacity(painter->opacity() * m_opacity);
        painter->drawPixmap(QPointF(origin) + QPointF(0, m_offset), picture);
        painter->restore();
    }

private:
    qreal m_opacity = 1;
    qreal m_offset = 0;
};

NuvoraPanelEntry::NuvoraPanelEntry(QWidget *section, int index)
    : QObject(section), m_section(section), m_index(index), m_progress(new KitAnimation(section, 0))
{
    m_effect = new Effect(section);
    section->setGraphicsEffect(m_effect);
    section->installEventFilter(this);
    connect(m_progress, &KitAnimation::valueChanged, this, &NuvoraPanelEntry::apply);
    connect(&UiBus::instance(), &UiBus::panelOpened, this, &NuvoraPanelEntry::reveal);
    apply();
}

qreal NuvoraPanelEntry::opacity() const { return m_progress->value(); }

qreal NuvoraPanelEntry::offset() const
{
    if (KitContext::reduceMotion(m_section))
        return 0;
    // The offset shrinks as the progress grows: at 0.25 three quarters of the lift are left, at 1
    // none.
    return lift * (1 - m_progress->value());
}

void NuvoraPanelEntry::reveal()
{
    m_visible = false;
    m_progress->jumpTo(0);
    if (KitContext::reduceMotion(m_section)) {
        m_visible = true;
        m_progress->jumpTo(1);
        return;
    }
    // Queued, so control returns to the event loop with the progress at 0 before the animation
    // starts. With this object as the context, the call is dropped if the entry is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_visible = true;
            m_progress->animateTo(1, duration, KitEasing::cubic(0.18, 0.82, 0.22, 1.0), delay(m_index));
        },
        Qt::QueuedConnection);
}

void NuvoraPanelEntry::apply()
{
    if (m_effect)
        m_effect->set(opacity(), offset());
    Q_EMIT changed();
}

bool NuvoraPanelEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_section) {
        if (event->type() == QEvent::Show && !m_shownOnce) {
            m_shownOnce = true;
            reveal();
        } else if (event->type() == KitContext::changeEvent()) {
            apply(); // reduce motion may have changed
        }
    }
    // The entry only watches; returning false lets the section handle the event as usual.
    return false;
}

} // namespace nuvora

#include "moc_NuvoraPanelEntry.cpp"
