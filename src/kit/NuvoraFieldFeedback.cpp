#include "kit/NuvoraFieldFeedback.h"

#include "kit/NuvoraInputRegionView.h"
#include "kit/UiBus.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>

namespace nuvora {

NuvoraFieldFeedback::NuvoraFieldFeedback(QLineEdit *field, QWidget *parent)
    : NuvoraFieldChrome(5, true, parent), m_field(field ? field : new QLineEdit)
{
    m_field->setFrame(false);
    m_field->setTextMargins(0, 0, 0, 0);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(padding, 0, padding, 0);
    line->setSpacing(0);
    line->addWidget(m_field, 0, Qt::AlignVCenter);
    setMinimumHeight(leastHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    new NuvoraInputRegionView(this);

    m_field->installEventFilter(this);
    setFocused(m_field->hasFocus());
    // Also in a window that is not active, where the field would take the focus
    // back when the window is activated again.
    connect(&UiBus::instance(), &UiBus::endEditing, m_field, [this] {
        if (m_field->hasFocus() || m_field->window()->focusWidget() == m_field)
            m_field->clearFocus();
        setFocused(false);
    });
}

NuvoraFieldFeedback::~NuvoraFieldFeedback() = default;

bool NuvoraFieldFeedback::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        setFocused(event->type() == QEvent::FocusIn);
    return false;
}

} // namespace nuvora

#include "moc_NuvoraFieldFeedback.cpp"
