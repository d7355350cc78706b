/*
 * Makes reading order and Tab order follow a container's layout instead of the order its children
 * were created in. Both rest on LayoutOrder::children(), which walks the layout and then adds the
 * children it does not hold. readInOrder() marks a container with a property that interfaceFor()
 * looks for when Qt asks for an interface, while chainFocus() links the focusable widgets present
 * at the call.
 */
#include "kit/LayoutOrder.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLayout>
#include <QWidget>

namespace nuvora {

namespace {

constexpr char readInOrderProperty[] = "nuvoraReadInLayoutOrder";

void collect(const QLayout *layout, const QWidget *container, QList<QWidget *> &ordered)
{
    for (int index = 0; index < layout->count(); ++index) {
        QLayoutItem *item = layout->itemAt(index);
        // Widgets with another parent are left out and spacers pass both tests by. A nested layout
        // is entered in place, so a row between two widgets is read between them.
        if (QWidget *widget = item->widget(); widget && widget->parentWidget() == container)
            ordered.append(widget);
        else if (const QLayout *nested = item->layout())
            collect(nested, container, ordered);
    }
}

// The widgets that take the focus by Tab inside `part`, `part` first, in the order
// the window's focus chain has them.
QList<QWidget *> focusablesIn(QWidget *part)
{
    QList<QWidget *> found;
    // The whole flag must be present: StrongFocus and WheelFocus include it, ClickFocus does not.
    const auto takes = [](const QWidget *widget) { return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; };
    if (takes(part))
        found.append(part);
    // The focus chain is a ring through the whole window, so the walk ends on coming back to
    // `part`.
    for (QWidget *widget = part->nextInFocusChain(); widget && widget != part; widget = widget->nextInFocusChain()) {
        if (part->isAncestorOf(widget) && takes(widget))
            found.append(widget);
    }
    return found;
}

// The container's interface, its children listed in layout order.
class InOrderInterface final : public QAccessibleWidget {
public:
    explicit InOrderInterface(QWidget *widget) : QAccessibleWidget(widget) {}

    int childCount() const override { return int(ordered().size()); }

    QAccessibleInterface *child(int index) const override
    {
        // The list is built anew at each query, so it follows changes to the layout.
        const QList<QWidget *> children = ordered();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index))
                                                     : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // An object that is no widget casts to null, which is not in the list, so it gives -1 as a
        // stranger does.
        return int(ordered().indexOf(qobject_cast<QWidget *>(child->object())));
    }

private:
    // What Qt itself lists (windows, menus and the like stay out), in layout order.
    QList<QWidget *> ordered() const
    {
        QList<QWidget *> listed;
        for (QWidget *child : LayoutOrder::children(widget())) {
            if (!child->isWindow())
                listed.append(child);
        }
        return listed;
    }
};

} // namespace

QAccessibleInterface *LayoutOrder::interfaceFor(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(readInOrderProperty).toBool())
        return new InOrderInterface(static_cast<QWidget *>(object));
    return nullptr;
}

QList<QWidget *> LayoutOrder::children(const QWidget *container)
{
    QList<QWidget *> ordered;
    if (const QLayout *layout = container->layout())
        collect(layout, container, ordered);
    for (QObject *object : container->children()) {
        auto *widget = qobject_cast<QWidget *>(object);
        // Skips what the layout walk has already placed; the rest follow in child order.
        if (widget && !ordered.contains(widget))
            ordered.append(widget);
    }
    return ordered;
}

void LayoutOrder::readInOrder(QWidget *container)
{
    // Qt keeps an object's interface once made, so the mark must be set before the container is
    // first asked for one.
    container->setProperty(readInOrderProperty, true);
}

void LayoutOrder::chainFocus(QWidget *container)
{
    // Every part is collected before the first relink, because focusablesIn() reads the same chain
    // that setTabOrder() changes.
    QList<QWidget *> focusables;
    for (QWidget *part : children(container))
        focusables += focusablesIn(part);
    // Links neighbours in pairs: three widgets take two calls, first to second, then second to
    // third. Fewer than two leave the chain as it is.
    for (qsizetype index = 1; index < focusables.size(); ++index)
        QWidget::setTabOrder(focusables[index - 1], focusables[index]);
}

} // namespace nuvora
