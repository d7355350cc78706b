/*
 * Keeps optional look values on widgets and resolves each one by walking up the parents to the
 * nearest widget that sets it. A process-wide table maps a widget to its context; lookups read it
 * without creating entries, while `of` makes a missing one. Changed values repaint the owner and
 * send a change event to its descendants, which can then look their values up again. A root
 * context takes its scheme and motion from its sources and refreshes when these, or the values
 * above it, change.
 */
#include "kit/KitContext.h"

#include "kit/NuvoraTheme.h"
#include "kit/SchemeSource.h"
#include "kit/SystemLook.h"

#include <QCoreApplication>
#include <QHash>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace nuvora {

namespace {

// Main thread only, like every widget.
QHash<const QWidget *, KitContext *> &contexts()
{
    static QHash<const QWidget *, KitContext *> table;
    return table;
}

// The nearest value of `field` from `widget` upwards.
template<typename Field>
auto lookup(const QWidget *widget, Field field) -> std::remove_cvref_t<decltype(KitValues{}.*field)>
{
    const QHash<const QWidget *, KitContext *> &table = contexts();
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        const auto found = table.constFind(at);
        // A context that leaves this field unset does not stop the walk: with hoverAll set on the
        // window and only reduceMotion on a panel, a button in the panel still finds the window's
        // hoverAll.
        if (found != table.constEnd() && ((*found)->values().*field).has_value())
            return (*found)->values().*field;
    }
    return std::nullopt;
}

void notifyDescendants(QWidget *widget);

// Tells a widget that moved to another parent, and all it holds, that their
// lookups may have changed: a view built bottom-up learns its window's values when
// its branch is finally attached.
class ParentWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the application and sees the events of all its main-thread objects,
        // so everything but a widget's change of parent passes straight through.
        if (event->type() == QEvent::ParentChange && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            QEvent changed(KitContext::changeEvent());
            QCoreApplication::sendEvent(widget, &changed);
            notifyDescendants(widget);
        }
        return false;
    }
};

void watchParents()
{
    static QPointer<ParentWatch> watch;
    // The application owns the watch, so the pointer turns null with it and a later application
    // gets a new one. With no application yet nothing is installed, and the next context made
    // tries again.
    if (!watch && QCoreApplication::instance()) {
        watch = new ParentWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
}

void notifyDescendants(QWidget *widget)
{
    // Child windows such as dialogs are told too, matching lookup(), which climbs through
    // parentWidget() past window borders.
    for (QObject *child : widget->children()) {
        if (auto *view = qobject_cast<QWidget *>(child)) {
            QEvent event(KitContext::changeEvent());
            QCoreApplication::sendEvent(view, &event);
            notifyDescendants(view);
        }
    }
}

} // namespace

KitContext::KitContext(QWidget *widget) : QObject(widget), m_widget(widget)
{
    contexts().insert(widget, this);
    watchParents();
}

KitContext::~KitContext()
{
    // Erased only while the entry is still this context, since a second context made for the same
    // widget would have replaced it. The widget may already be in its own destructor, so it serves
    // only as a key here.
    const auto found = contexts().constFind(m_widget);
    if (found != contexts().constEnd() && *found == this)
        contexts().erase(found);
}

KitContext *KitContext::of(QWidget *widget)
{
    if (KitContext *found = existing(widget))
        return found;
    return new KitContext(widget);
}

KitContext *KitContext::existing(const QWidget *widget) { return contexts().value(widget); }

QWidget *KitContext::widget() const { return static_cast<QWidget *>(parent()); }

ColorScheme KitContext::colorScheme(const QWidget *widget)
{
    return lookup(widget, &KitValues::colorScheme).value_or(ColorScheme::light);
}

bool KitContext::reduceMotion(const QWidget *widget)
{
    return lookup(widget, &KitValues::reduceMotion).value_or(false);
}

bool KitContext::hoverAll(const QWidget *widget)
{
    return lookup(widget, &KitValues::hoverAll).value_or(false);
}

std::optional<QColor> KitContext::controlForeground(const QWidget *widget)
{
    return lookup(widget, &KitValues::controlForeground);
}

std::optional<QColor> KitContext::controlBackground(const QWidget *widget)
{
    return lookup(widget, &KitValues::controlBackground);
}

bool KitContext::controlActive(const QWidget *widget)
{
    return lookup(widget, &KitValues::controlActive).value_or(false);
}

QEvent::Type KitContext::changeEvent()
{
    // Registered on first use and then kept, so senders and receivers compare the same number.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

KitContext *KitContext::installRoot(QWidget *window, const SchemeSource *scheme, SystemLook *look)
{
    KitContext *context = of(window);
    context->m_scheme = scheme;
    context->m_look = look;
    // Unique, so installing the same root again does not run followRoot() twice for one change.
    if (scheme)
        connect(scheme, &SchemeSource::changed, context, &KitContext::followRoot, Qt::UniqueConnection);
    if (look)
        connect(look, &SystemLook::changed, context, &KitContext::followRoot, Qt::UniqueConnection);
    if (!context->m_root) {
        context->m_root = true;
        // What the root leaves to its ancestors can change with them.
        window->installEventFilter(context);
    }
    context->followRoot();
    return context;
}

bool KitContext::eventFilter(QObject *watched, QEvent *event)
{
    // This event comes from a context above or from a change of parent. setValues() tells the
    // descendants but not the owner, so followRoot() does not set itself off again.
    if (m_root && watched == m_widget && event->type() == changeEvent())
        followRoot();
    return false;
}

void KitContext::followRoot()
{
    // A chosen scheme wins over the system look's. With neither, the field stays empty and lookups
    // go on to the ancestors, ending at light.
    std::optional<ColorScheme> scheme = m_scheme ? m_scheme->chosenScheme() : std::nullopt;
    if (!scheme && m_look)
        scheme = m_look->colorScheme();
    // Starts from the current values so that hoverAll and the control fields survive the refresh.
    KitValues values = m_values;
    values.colorScheme = scheme;
    values.reduceMotion = m_look ? std::optional(m_look->reduceMotion()) : std::nullopt;
    setValues(values);

    QWidget *window = widget();
    // Looked up rather than taken from `scheme`, which may be empty while an ancestor sets one.
    const ColorScheme resolved = colorScheme(window);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Highlight, NuvoraTheme::accent(resolved));
    palette.setColor(QPalette::HighlightedText, NuvoraTheme::onInk(resolved));
    // Compared first, because setting a palette sends change events through the window's widgets.
    if (palette != window->palette())
        window->setPalette(palette);
}

void KitContext::setValues(const KitValues &values)
{
    // Equal values end here and spare the whole subtree a round of events.
    if (values == m_values)
        return;
    // Stored before anyone is told: the events are delivered at once, and receivers may look the
    // values up while handling them.
    m_values = values;
    QWidget *owner = widget();
    owner->update();
    notifyDescendants(owner);
    Q_EMIT changed();
}

void KitContext::setColorScheme(std::optional<ColorScheme> scheme)
{
    KitValues values = m_values;
    values.colorScheme = scheme;
    setValues(values);
}

void KitContext::setReduceMotion(std::optional<bool> reduceMotion)
{
    KitValues values = m_values;
    values.reduceMotion = reduceMotion;
    setValues(values);
}

void KitContext::setHoverAll(std::optional<bool> hoverAll)
{
    KitValues values = m_values;
    values.hoverAll = hoverAll;
    setValues(values);
}

} // namespace nuvora

#include "moc_KitContext.cpp"
