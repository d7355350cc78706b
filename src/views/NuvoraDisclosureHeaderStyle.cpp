/*
 * A button that remembers whether it is expanded and shapes its ink to match, with an
 * accessibility interface that reports the same flag. setExpanded() is where the flag changes: it
 * adjusts the button's radius and then tells assistive tools, which read the new state back
 * through the interface made by accessibleInterface(). The header does not toggle itself here; its
 * owner calls setExpanded().
 */
#include "views/NuvoraDisclosureHeaderStyle.h"

#include "kit/Squircle.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace nuvora {

using namespace Qt::StringLiterals;

namespace {

// A button with an expandable state; QAccessibleButton is not public API.
class DisclosureHeaderAccessible final : public QAccessibleWidget {
public:
    explicit DisclosureHeaderAccessible(NuvoraDisclosureHeaderStyle *header)
        : QAccessibleWidget(header, QAccessible::Button)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return header()->stateText();
        // An explicit accessible name wins; without one the button's text is read.
        if (type == QAccessible::Name) {
            const QString name = header()->accessibleName();
            return name.isEmpty() ? header()->text() : name;
        }
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Expanded and collapsed are both derived from the one flag, so exactly one of them is
        // set.
        state.expandable = true;
        state.expanded = header()->isExpanded();
        state.collapsed = !header()->isExpanded();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // The press is finished here even for a disabled header, where it does nothing; other
        // actions go to the base class.
        if (action == pressAction()) {
            if (header()->isEnabled())
                header()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        return action == pressAction() ? QStringList{u"Space"_s} : QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    NuvoraDisclosureHeaderStyle *header() const { return static_cast<NuvoraDisclosureHeaderStyle *>(widget()); }
};

} // namespace

// Qt asks with the object's class name and then those of its base classes, so a subclass is
// matched too once its turn reaches this name. Null leaves the object to other factories.
QAccessibleInterface *NuvoraDisclosureHeaderStyle::accessibleInterface(const QString &className, QObject *object)
{
    if (className == QLatin1String(staticMetaObject.className()) && object && object->isWidgetType())
        return new DisclosureHeaderAccessible(static_cast<NuvoraDisclosureHeaderStyle *>(object));
    return nullptr;
}

NuvoraDisclosureHeaderStyle::NuvoraDisclosureHeaderStyle(qreal radius, QWidget *parent)
    : NuvoraPlainButton(radius, NuvoraControlTone::surface, parent), m_surfaceRadius(radius)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void NuvoraDisclosureHeaderStyle::setExpanded(bool expanded)
{
    // Setting the same value again must not announce a change.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // The ink's own corners: square while open, so only the clip below rounds it.
    setRadius(expanded ? 0 : m_surfaceRadius);
    if (QAccessible::isActive()) {
        // These flags name what changed, not the new values, so both are true for opening and
        // closing alike. The event follows the assignment because a listener may read the state at
        // once.
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

QString NuvoraDisclosureHeaderStyle::stateText() const { return m_expanded ? u"已展开"_s : u"已收起"_s; }

QPainterPath NuvoraDisclosureHeaderStyle::inkShape(const QRectF &bounds) const
{
    // Uses the stored surface radius, since the button's own is 0 while open. With 16, all four
    // corners are 16 when closed; open, the bottom two are 0.
    const qreal bottom = m_expanded ? 0 : m_surfaceRadius;
    return Squircle::path(bounds, m_surfaceRadius, m_surfaceRadius, bottom, bottom);
}

} // namespace nuvora

#include "moc_NuvoraDisclosureHeaderStyle.cpp"
