#pragma once

#include <QString>

class QAbstractButton;
class QAccessibleInterface;
class QObject;
class QWidget;

// A value for custom-painted buttons, as screen readers read it beside the name
// ("正在刷新" while a refresh runs). Qt's own button interface reports no value, so a
// button that opts in is described by the kit's interface instead: button role, the
// accessible name or else the text, the value, pressed and checked states, and the
// press action.
namespace nuvora::AccessibleValue {

// Opts `button` in. Call it in the constructor: Qt makes a widget's interface once,
// on the first question about it.
void enable(QAbstractButton *button);
// Changes the value and tells assistive technology; an empty text is no value.
void set(QAbstractButton *button, const QString &value);
QString of(const QWidget *widget);

// The factory that gives an opted-in button its interface; null for any other object.
QAccessibleInterface *interfaceFor(const QString &className, QObject *object);

} // namespace nuvora::AccessibleValue
