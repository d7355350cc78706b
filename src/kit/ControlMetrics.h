#pragma once

#include <QtGlobal>

// The measures the kit's controls share, so that they stay one family.
namespace nuvora::ControlMetrics {

// The label of the text buttons and the dropdown trigger (their weight is their own).
inline constexpr qreal controlTextPoints = 12;
// The corners of the standard text buttons, the sign-in button and the dropdown trigger.
inline constexpr qreal controlRadius = 11;

} // namespace nuvora::ControlMetrics
