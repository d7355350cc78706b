#include "kit/NuvoraFieldFeedback.h"

#include "kit/NuvoraInputRegionView.h"
#include "kit/UiBus.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>

#include <cmath>

namespace nuvora {

namespace {

// QLineEdit's own fixed insets around its text line: 2 at each side, 1 above.
constexpr int lineEditSideInset = 2;
constexpr int lineEditTopInset = 1;
constexpr qreal chromeRadius = 5;

} // namespace

NuvoraFieldFeedback::NuvoraFieldFeedback(UiBus &bus, QLineEdit *field, QWidget *parent)
    : NuvoraFieldChrome(chromeRadius, true, parent), m_field(field ? field : new QLineEdit)
{
    m_field->setFrame(false);
    // The text line is placed by placeText(), the same for every text.
    m_field->setAlignment((m_field->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(padding, 0, padding, 0);
    line->setSpacing(0);
    line->addWidget(m_field, 0, Qt::AlignVCenter);
    setMinimumHeight(leastHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    new NuvoraInputRegionView(this);

    m_field->installEventFilter(this);
    placeText();
    setFocused(m_field->hasFocus());
    // Also in a window that is not active, where the field would take the focus
    // back when the window is activated again.
    connect(&bus, &UiBus::endEditing, m_field, [this] {
        if (m_field->hasFocus() || m_field->window()->focusWidget() == m_field)
            m_field->clearFocus();
        setFocused(false);
    });
}

NuvoraFieldFeedback::~NuvoraFieldFeedback() = default;

void NuvoraFieldFeedback::placeText()
{
    // QLineEdit centres its line by the height of the text it holds, and a line with
    // Chinese characters is as tall as the CJK fallback's (taller than the Latin
    // primary's) while it is drawn on the primary's baseline: it rose by 2 to 3 points.
    // So the line stands at the top of the field, pushed down by a top margin taken
    // back at the bottom (the field keeps its size), onto one baseline for every text:
    // the one that centres capitals, and with them Chinese characters, in the box.
    const QFontMetricsF metrics(m_field->font());
    const qreal baseline = height() / 2.0 + metrics.capHeight() / 2;
    const int top = int(std::lround(baseline - metrics.ascent())) - m_field->y() - lineEditTopInset;
    // The side insets are taken back too, so the text starts `padding` into the box.
    const QMargins margins(-lineEditSideInset, top, -lineEditSideInset, -top);
    if (m_field->textMargins() != margins)
        m_field->setTextMargins(margins);
}

bool NuvoraFieldFeedback::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        setFocused(true);
        break;
    case QEvent::FocusOut:
        setFocused(false);
        // Left after editing, a long text shows its start again, not where the caret
        // was; a context menu on the field is part of editing.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            m_field->home(false);
        break;
    case QEvent::FontChange:
    case QEvent::Move:
    case QEvent::Resize:
        placeText();
        break;
    default:
        break;
    }
    return false;
}

} // namespace nuvora

#include "moc_NuvoraFieldFeedback.cpp"
