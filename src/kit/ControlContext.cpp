/*
 * Resolves inherited view settings by walking up the widget parent chain, and tells the widgets
 * below when an answer may have changed. Setters end in setValues(), which stores the values,
 * repaints the owner and sends changeEvent() down the tree; followRoot() takes the same path with
 * what the scheme source and the desktop look report. An event filter on the application covers
 * the other case, a widget that moves to a new parent.
 */
#include "kit/ControlContext.h"

#include "kit/DesktopCompositing.h"
#include "kit/NuvoraTheme.h"
#include "kit/SchemeSource.h"
#include "kit/SystemLook.h"

#include <QCoreApplication>
#include <QPalette>
#include <QWidget>

namespace nuvora {

namespace {

// The nearest value of `field` from `widget` upwards.
template<typename Field>
auto lookup(const QWidget *widget, Field field) -> std::remove_cvref_t<decltype(ControlValues{}.*field)>
{
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        // Each field is searched on its own: a context that leaves it unset is passed over, even
        // if it sets others. The walk also goes from a dialog to its parent widget, so dialogs
        // inherit too.
        const ControlContext *context = ControlContext::existing(at);
        if (context && (context->values().*field).has_value())
            return context->values().*field;
    }
    return std::nullopt;
}

void notifyDescendants(QWidget *widget);

// `values` with one field replaced.
template<typename Value>
ControlValues with(ControlValues values, std::optional<Value> ControlValues::*field, std::optional<Value> value)
{
    // Changes a copy, so that setValues() can still compare the result with the stored values.
    values.*field = value;
    return values;
}

// Tells a widget that moved to another parent, and all it holds, that their
// lookups may have changed: a view built bottom-up learns its window's values when
// its branch is finally attached.
class ParentWatch final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ParentChange arrives when the new parent is already in place, so lookups made in
        // response climb the new chain.
        if (event->type() == QEvent::ParentChange && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            QEvent changed(ControlContext::changeEvent());
            QCoreApplication::sendEvent(widget, &changed);
            notifyDescendants(widget);
        }
        return false;
    }
};

// Qt tells only the widget that moved, so the watch listens to the application: one
// for each application object, kept as its child.
void watchParents()
{
    QCoreApplication *application = QCoreApplication::instance();
    // Later contexts find the watch made by the first one and add no second filter, which would
    // notify everything twice.
    if (application && !application->findChild<ParentWatch *>(QString(), Qt::FindDirectChildrenOnly)) {
        auto *watch = new ParentWatch(application);
        application->installEventFilter(watch);
    }
}

void notifyDescendants(QWidget *widget)
{
    // Goes depth first, telling a widget before its children. Events are delivered at once while
    // the child list is being walked, so a handler must not add or remove siblings of its widget.
    for (QObject *child : widget->children()) {
        if (auto *view = qobject_cast<QWidget *>(child)) {
            QEvent event(ControlContext::changeEvent());
            QCoreApplication::sendEvent(view, &event);
            notifyDescendants(view);
        }
    }
}

} // namespace

ControlContext::ControlContext(QWidget *widget) : QObject(widget), m_widget(widget) { watchParents(); }

ControlContext *ControlContext::of(QWidget *widget)
{
    if (ControlContext *found = existing(widget))
        return found;
    return new ControlContext(widget);
}

ControlContext *ControlContext::existing(const QWidget *widget)
{
    // A widget's context is one of its own children; while the widget deletes its
    // children the list holds null in place of those already gone.
    for (QObject *child : widget->children()) {
        if (auto *context = qobject_cast<ControlContext *>(child))
            return context;
    }
    return nullptr;
}

QWidget *ControlContext::widget() const { return static_cast<QWidget *>(parent()); }

ColorScheme ControlContext::colorScheme(const QWidget *widget)
{
    return lookup(widget, &ControlValues::colorScheme).value_or(ColorScheme::light);
}

bool ControlContext::reduceMotion(const QWidget *widget)
{
    return lookup(widget, &ControlValues::reduceMotion).value_or(false);
}

bool ControlContext::hoverAll(const QWidget *widget)
{
    return lookup(widget, &ControlValues::hoverAll).value_or(false);
}

bool ControlContext::windowsComposited(const QWidget *widget)
{
    // A value of false set in the chain counts as an answer; the desktop is asked only when none
    // is set.
    if (const std::optional<bool> set = lookup(widget, &ControlValues::windowsComposited))
        return *set;
    return DesktopCompositing::isActive();
}

std::optional<QColor> ControlContext::controlForeground(const QWidget *widget)
{
    return lookup(widget, &ControlValues::controlForeground);
}

std::optional<QColor> ControlContext::controlBackground(const QWidget *widget)
{
    return lookup(widget, &ControlValues::controlBackground);
}

bool ControlContext::controlActive(const QWidget *widget)
{
    return lookup(widget, &ControlValues::controlActive).value_or(false);
}

QEvent::Type ControlContext::changeEvent()
{
    // Registered once, on the first call, so that senders and receivers compare the same number.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

ControlContext *ControlContext::installRoot(QWidget *window, const SchemeSource *scheme, SystemLook *look)
{
    ControlContext *context = of(window);
    context->m_scheme = scheme;
    context->m_look = look;
    // Unique connections let installRoot() run again for the same window and source without
    // followRoot() being called twice for each change.
    if (scheme)
        connect(scheme, &SchemeSource::changed, context, &ControlContext::followRoot, Qt::UniqueConnection);
    if (look)
        connect(look, &SystemLook::changed, context, &ControlContext::followRoot, Qt::UniqueConnection);
    if (!context->m_root) {
        context->m_root = true;
        // What the root leaves to its ancestors can change with them.
        window->installEventFilter(context);
    }
    context->followRoot();
    return context;
}

bool ControlContext::eventFilter(QObject *watched, QEvent *event)
{
    // setValues() notifies only what lies below the window, not the window itself, so answering
    // this event does not set it off again.
    if (m_root && watched == m_widget && event->type() == changeEvent())
        followRoot();
    return false;
}

void ControlContext::followRoot()
{
    std::optional<ColorScheme> scheme = m_scheme ? m_scheme->chosenScheme() : std::nullopt;
    if (!scheme && m_look)
        scheme = m_look->colorScheme();
    // Starts from the current values so that the hover switch and the control fields survive.
    // Scheme and reduce motion are overwritten on each call, so on a root a value given to
    // setColorScheme() lasts only until the next one.
    ControlValues values = m_values;
    values.colorScheme = scheme;
    values.reduceMotion = m_look ? std::optional(m_look->reduceMotion()) : std::nullopt;
    setValues(values);

    QWidget *window = widget();
    // Resolved after setValues(), so that the lookup sees the new scheme, or an ancestor's when
    // this window leaves it unset.
    const ColorScheme resolved = colorScheme(window);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Highlight, NuvoraTheme::accent(resolved));
    palette.setColor(QPalette::HighlightedText, NuvoraTheme::onInk(resolved));
    // Setting a palette makes Qt send palette change events, so it is done only when a colour
    // differs.
    if (palette != window->palette())
        window->setPalette(palette);
}

void ControlContext::setValues(const ControlValues &values)
{
    if (values == m_values)
        return;
    // Stored before anyone is told, because receivers may look the values up while handling the
    // event. The owner gets a repaint but no change event; code that needs to know about the
    // owner's own values listens to changed().
    m_values = values;
    QWidget *owner = widget();
    owner->update();
    notifyDescendants(owner);
    Q_EMIT changed();
}

void ControlContext::setColorScheme(std::optional<ColorScheme> scheme)
{
    setValues(with(m_values, &ControlValues::colorScheme, scheme));
}

void ControlContext::setReduceMotion(std::optional<bool> reduceMotion)
{
    setValues(with(m_values, &ControlValues::reduceMotion, reduceMotion));
}

void ControlContext::setHoverAll(std::optional<bool> hoverAll)
{
    setValues(with(m_values, &ControlValues::hoverAll, hoverAll));
}

void ControlContext::setWindowsComposited(std::optional<bool> composited)
{
    setValues(with(m_values, &ControlValues::windowsComposited, composited));
}

} // namespace nuvora

#include "ControlContext.moc"
#include "moc_ControlContext.cpp"
