#pragma once

#include <QList>

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

namespace nuvora {

// The order in which a container's parts are read and visited by the keyboard: the
// order of its layout, as the eye reads it, not the order in which the widgets were
// made or stacked. Qt would otherwise take the latter: a row added later is reached by
// Tab after everything else in the window, a row moved in the layout keeps its old
// turn, and a hovered card that raises itself above its neighbours moves to the end
// of what a screen reader lists.
namespace LayoutOrder {

// The container's child widgets in its layout's order (nested layouts included), then
// those outside the layout (shadows, overlays) as they are stacked.
QList<QWidget *> children(const QWidget *container);

// Assistive technology lists the container's children in that order from now on,
// however they are stacked later.
void readInOrder(QWidget *container);
// The factory that gives such a container its interface; null for any other object.
QAccessibleInterface *interfaceFor(const QString &className, QObject *object);

// Tab visits the focusable widgets inside the container's children in that order;
// inside each child they keep the order they have. Call it again after the layout's
// order changed.
void chainFocus(QWidget *container);

} // namespace LayoutOrder

} // namespace nuvora
