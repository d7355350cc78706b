/*
 * Turns a click, an accessibility action or being shown into a call of setExpanded(), which builds
 * or discards the list window, starts or stops the key monitor, turns the chevron and reports the
 * change. A pick from the list or by key ends in commit(), which stores the value, closes the list
 * and then emits. The selection is kept as a value, not as a row, so its row is looked up in the
 * current options whenever it is needed.
 */
#include "kit/NuvoraDropdown.h"

#include "kit/AnimatedValue.h"
#include "kit/AppFont.h"
#include "kit/ControlMetrics.h"
#include "kit/DropdownKeyMonitor.h"
#include "kit/DropdownList.h"
#include "kit/Easing.h"
#include "kit/SymbolIcon.h"

#include <QAccessibleActionInterface>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace nuvora {

namespace {

constexpr int padding = 13;
constexpr qreal labelSpacing = 12;
constexpr qreal chevronPoints = 9;
constexpr qreal secondaryOpacity = 0.5;

} // namespace

NuvoraDropdown::NuvoraDropdown(const QString &title, const QList<Option> &options, QWidget *parent)
    : NuvoraPlainButton(ControlMetrics::controlRadius, NuvoraControlTone::inset, parent), m_title(title), m_options(options),
      m_keys(new DropdownKeyMonitor(this)), m_chevron(new AnimatedValue(this))
{
    setFixedSize(fixedSize);
    setContentsMargins(padding, 0, padding, 0);
    setFont(AppFont::font(ControlMetrics::controlTextPoints, AppFont::medium));
    // Until the caller sets a selection the first option counts as chosen; without options it
    // stays an invalid QVariant.
    if (!m_options.isEmpty())
        m_selection = m_options.first().value;
    m_keys->setHandler([this](int key) { return handleKey(key); });
    connect(m_chevron, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
}

// m_list is null while closed, and deleting null does nothing. A list that closeList() has already
// handed to deleteLater() is not deleted twice, because the pointer was cleared there.
NuvoraDropdown::~NuvoraDropdown() { delete m_list; }

// The selection's value is kept even when no new option equals it. An open list is replaced
// without going through setExpanded(), so expandedChanged() is not emitted. With the keyboard on
// row 4 and three new options, its row becomes 2.
void NuvoraDropdown::setOptions(const QList<Option> &options)
{
    m_options = options;
    if (m_expanded) {
        // A fresh list for the new options, the keyboard's row kept where it can be.
        if (m_focusedOption)
            m_focusedOption = m_options.isEmpty() ? std::nullopt : std::optional(std::min(*m_focusedOption, int(m_options.size()) - 1));
        delete m_list;
        openList();
    }
    update();
}

void NuvoraDropdown::setSelection(const QVariant &value)
{
    m_selection = value;
    markList();
    update();
    QAccessibleValueChangeEvent event(this, selectedLabel());
    QAccessible::updateAccessibility(&event);
}

int NuvoraDropdown::selectedIndex() const
{
    const auto found = std::find_if(m_options.cbegin(), m_options.cend(),
                                    [this](const Option &option) { return option.value == m_selection; });
    // The fallback 0 is also returned when there are no options, so it is no proof that a row
    // exists; selectedLabel() checks for that before it indexes.
    return found == m_options.cend() ? 0 : int(found - m_options.cbegin());
}

QString NuvoraDropdown::selectedLabel() const
{
    return m_options.isEmpty() ? QString() : m_options.at(selectedIndex()).label;
}

void NuvoraDropdown::setExpanded(bool expanded)
{
    // Commit, dismissal and the keys may all ask for a close; a repeated request ends here without
    // a second signal.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    if (expanded) {
        // Set before openList(), which marks this row in the new list.
        m_focusedOption = selectedIndex();
        openList();
    } else {
        closeList();
    }
    m_chevron->animateTo(expanded ? 1 : 0, 0.16, Easing::easeOut());
    // The bits in this event say which states changed, not what they are now, so both are set
    // whether the list opens or closes. The current values come from accessibleState().
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
    Q_EMIT expandedChanged(expanded);
}

void NuvoraDropdown::openList()
{
    QStringList labels;
    for (const Option &option : std::as_const(m_options))
        labels.append(option.label);
    m_list = new DropdownList(this, m_title, labels);
    connect(m_list, &DropdownList::chosen, this, &NuvoraDropdown::commit);
    connect(m_list, &DropdownList::dismissed, this, [this] { setExpanded(false); });
    // Marked and placed before it is shown, so the list first appears with its rows highlighted
    // and in position.
    markList();
    m_list->place();
    m_list->show();
    m_keys->start();
}

void NuvoraDropdown::closeList()
{
    m_keys->stop();
    if (m_list) {
        // The list may be closing from one of its own rows' clicks.
        m_list->hide();
        m_list->deleteLater();
        // Cleared by hand: the QPointer would point to the hidden list until the event loop
        // deletes it, and markList() would go on using it.
        m_list = nullptr;
    }
}

void NuvoraDropdown::markList()
{
    if (m_list)
        m_list->setMarks(selectedIndex(), m_focusedOption);
}

int NuvoraDropdown::currentRow() const
{
    const int last = int(m_options.size()) - 1;
    // The upper bound is at least 0 because std::clamp needs an ordered range: without options
    // last is -1, and the result is row 0, which commit() rejects as invalid.
    return std::clamp(m_focusedOption.value_or(selectedIndex()), 0, std::max(last, 0));
}

void NuvoraDropdown::commit(int index)
{
    // An index outside the options still closes the list, but changes and emits nothing.
    const bool valid = index >= 0 && index < m_options.size();
    QVariant value;
    if (valid) {
        value = m_options.at(index).value;
        m_selection = value;
        update();
    }
    // Closing first: a caller may rebuild its page on the write.
    QPointer<NuvoraDropdown> self(this);
    // This emits expandedChanged(), whose handler may delete the dropdown or change its selection.
    // The guard then turns null and stops the emit, and the local copy of the value still holds
    // what was picked.
    setExpanded(false);
    if (self && valid)
        Q_EMIT committed(value);
}

bool NuvoraDropdown::handleKey(int key)
{
    const int last = int(m_options.size()) - 1;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        commit(currentRow());
        return true;
    case Qt::Key_Escape:
        setExpanded(false);
        return true;
    case Qt::Key_Down:
        // Of three options, Down on row 2 stays on 2. Only the highlight moves here; the selection
        // waits for commit().
        if (last >= 0)
            m_focusedOption = std::min(currentRow() + 1, last);
        markList();
        return true;
    case Qt::Key_Up:
        if (last >= 0)
            m_focusedOption = std::max(currentRow() - 1, 0);
        markList();
        return true;
    default:
        return false;
    }
}

QAccessible::State NuvoraDropdown::accessibleState() const
{
    QAccessible::State state;
    state.expandable = true;
    state.hasPopup = true;
    state.expanded = m_expanded;
    state.collapsed = !m_expanded;
    return state;
}

QStringList NuvoraDropdown::accessibleActions() const
{
    return {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::showMenuAction()};
}

void NuvoraDropdown::doAccessibleAction(const QString &action)
{
    // Asking for the menu only opens it and does nothing when it is open already; any other action
    // goes through click() and so toggles the list as the pointer does.
    if (action == QAccessibleActionInterface::showMenuAction())
        setExpanded(true);
    else
        click();
}

bool NuvoraDropdown::event(QEvent *event)
{
    // The queued call runs on a later turn of the event loop, when the widget may be hidden again,
    // hence the second look at isVisible().
    if (event->type() == QEvent::Show && !m_expanded && m_opensWhenShown) {
        // Once the layout has placed the trigger, so the list lands under it.
        QMetaObject::invokeMethod(
            this, [this] { if (isVisible()) setExpanded(true); }, Qt::QueuedConnection);
    }
    return NuvoraPlainButton::event(event);
}

void NuvoraDropdown::paintContent(QPainter &painter, const QRectF &area, const QColor &foreground) const
{
    const qreal side = SymbolIcon::side(chevronPoints);
    const QRectF chevron(area.right() - side, area.center().y() - side / 2, side, side);
    painter.save();
    // Moves the origin to the chevron's centre and back, so it turns in place; halfway through the
    // animation it stands at 90 degrees.
    painter.translate(chevron.center());
    painter.rotate(180 * m_chevron->value());
    painter.translate(-chevron.center());
    QColor secondary = foreground;
    secondary.setAlphaF(foreground.alphaF() * float(secondaryOpacity));
    SymbolIcon::paint(painter, Symbol::chevronDown, chevron, secondary, QFont::DemiBold);
    painter.restore();

    const QRectF text(area.left(), area.top(), chevron.left() - labelSpacing - area.left(), area.height());
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(foreground);
    // The half unit of slack keeps a label that just fits from being elided over a rounding
    // difference.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(selectedLabel(), Qt::ElideRight, text.width() + 0.5));
}

DropdownList *NuvoraDropdown::list() const
{
    return m_list;
}

} // namespace nuvora

#include "moc_NuvoraDropdown.cpp"
