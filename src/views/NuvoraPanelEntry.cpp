/*
 * Plays a section's entrance by turning one progress value into an opacity and an upward shift of
 * its picture. The event filter starts it at the first show, the bus signal after that; each
 * progress change goes through apply, which updates the picture and then tells listeners. A change
 * of the control context retakes the picture and applies the values again.
 */
#include "views/NuvoraPanelEntry.h"

#include "kit/AnimatedValue.h"
#include "kit/ControlContext.h"
#include "kit/Easing.h"
#include "kit/UiBus.h"
#include "views/SectionPicture.h"

#include <QEvent>
#include <QWidget>

namespace nuvora {

NuvoraPanelEntry::NuvoraPanelEntry(QWidget *section, int index, UiBus &bus)
    : QObject(section), m_section(section), m_index(index), m_progress(new AnimatedValue(section, 0))
{
    m_picture = new SectionPicture(section, m_progress);
    section->setGraphicsEffect(m_picture);
    section->installEventFilter(this);
    connect(m_progress, &AnimatedValue::valueChanged, this, &NuvoraPanelEntry::apply);
    connect(&bus, &UiBus::panelOpened, this, &NuvoraPanelEntry::reveal);
    apply();
}

qreal NuvoraPanelEntry::opacity() const { return m_progress->value(); }

qreal NuvoraPanelEntry::offset() const
{
    if (ControlContext::reduceMotion(m_section))
        return 0;
    // A progress of 0.25 draws it 7 * 0.75 = 5.25 points below its place.
    return lift * (1 - m_progress->value());
}

void NuvoraPanelEntry::reveal()
{
    m_visible = false;
    m_progress->jumpTo(0);
    if (ControlContext::reduceMotion(m_section)) {
        m_visible = true;
        m_progress->jumpTo(1);
        return;
    }
    // Tied to this object, so the queued start is dropped if the entry is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_visible = true;
            m_progress->animateTo(1, duration, Easing::cubic(0.18, 0.82, 0.22, 1.0), delay(m_index));
        },
        Qt::QueuedConnection);
}

void NuvoraPanelEntry::refresh()
{
    if (m_picture)
        m_picture->retake();
}

void NuvoraPanelEntry::apply()
{
    // The section owns the effect and deletes it when another replaces it; the guarded pointer is
    // then null.
    if (m_picture)
        m_picture->set(opacity(), offset());
    Q_EMIT changed();
}

bool NuvoraPanelEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_section) {
        if (event->type() == QEvent::Show && !m_shownOnce) {
            m_shownOnce = true;
            reveal();
        } else if (event->type() == ControlContext::changeEvent()) {
            // Reduce motion or the colours may have changed.
            refresh();
            apply();
        }
    }
    return false;
}

} // namespace nuvora

#include "moc_NuvoraPanelEntry.cpp"
