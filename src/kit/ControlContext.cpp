#include "kit/ControlContext.h"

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
QHash<const QWidget *, ControlContext *> &contexts()
{
    static QHash<const QWidget *, ControlContext *> table;
    return table;
}

// The nearest value of `field` from `widget` upwards.
template<typename Field>
auto lookup(const QWidget *widget, Field field) -> std::remove_cvref_t<decltype(ControlValues{}.*field)>
{
    const QHash<const QWidget *, ControlContext *> &table = contexts();
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        const auto found = table.constFind(at);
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
        if (event->type() == QEvent::ParentChange && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            QEvent changed(ControlContext::changeEvent());
            QCoreApplication::sendEvent(widget, &changed);
            notifyDescendants(widget);
        }
        return false;
    }
};

void watchParents()
{
    static QPointer<ParentWatch> watch;
    if (!watch && QCoreApplication::instance()) {
        watch = new ParentWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
}

void notifyDescendants(QWidget *widget)
{
    for (QObject *child : widget->children()) {
        if (auto *view = qobject_cast<QWidget *>(child)) {
            QEvent event(ControlContext::changeEvent());
            QCoreApplication::sendEvent(view, &event);
            notifyDescendants(view);
        }
    }
}

} // namespace

ControlContext::ControlContext(QWidget *widget) : QObject(widget), m_widget(widget)
{
    contexts().insert(widget, this);
    watchParents();
}

ControlContext::~ControlContext()
{
    const auto found = contexts().constFind(m_widget);
    if (found != contexts().constEnd() && *found == this)
        contexts().erase(found);
}

ControlContext *ControlContext::of(QWidget *widget)
{
    if (ControlContext *found = existing(widget))
        return found;
    return new ControlContext(widget);
}

ControlContext *ControlContext::existing(const QWidget *widget) { return contexts().value(widget); }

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
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

ControlContext *ControlContext::installRoot(QWidget *window, const SchemeSource *scheme, SystemLook *look)
{
    ControlContext *context = of(window);
    context->m_scheme = scheme;
    context->m_look = look;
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
    if (m_root && watched == m_widget && event->type() == changeEvent())
        followRoot();
    return false;
}

void ControlContext::followRoot()
{
    std::optional<ColorScheme> scheme = m_scheme ? m_scheme->chosenScheme() : std::nullopt;
    if (!scheme && m_look)
        scheme = m_look->colorScheme();
    ControlValues values = m_values;
    values.colorScheme = scheme;
    values.reduceMotion = m_look ? std::optional(m_look->reduceMotion()) : std::nullopt;
    setValues(values);

    QWidget *window = widget();
    const ColorScheme resolved = colorScheme(window);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Highlight, NuvoraTheme::accent(resolved));
    palette.setColor(QPalette::HighlightedText, NuvoraTheme::onInk(resolved));
    if (palette != window->palette())
        window->setPalette(palette);
}

void ControlContext::setValues(const ControlValues &values)
{
    if (values == m_values)
        return;
    m_values = values;
    QWidget *owner = widget();
    owner->update();
    notifyDescendants(owner);
    Q_EMIT changed();
}

void ControlContext::setColorScheme(std::optional<ColorScheme> scheme)
{
    ControlValues values = m_values;
    values.colorScheme = scheme;
    setValues(values);
}

void ControlContext::setReduceMotion(std::optional<bool> reduceMotion)
{
    ControlValues values = m_values;
    values.reduceMotion = reduceMotion;
    setValues(values);
}

void ControlContext::setHoverAll(std::optional<bool> hoverAll)
{
    ControlValues values = m_values;
    values.hoverAll = hoverAll;
    setValues(values);
}

} // namespace nuvora

#include "moc_ControlContext.cpp"
