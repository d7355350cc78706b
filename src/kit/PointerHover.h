#pragma once

#include <optional>

class QEvent;
class QWidget;

// Hover over a control's whole frame, as the switch and the field chrome track it
// (widgets with Qt::WA_Hover): the pointer counts only while the control is enabled.
namespace nuvora::PointerHover {

// For a hover event of `widget`, whether it is hovered now; nothing for any other
// event.
std::optional<bool> follow(const QWidget *widget, const QEvent *event);

} // namespace nuvora::PointerHover
