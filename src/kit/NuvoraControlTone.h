#pragma once

namespace nuvora {

// Which grey ramp a control's fill moves along. `surface` and `footer` ink alike;
// they name which button style uses them.
enum class NuvoraControlTone { surface, inset, primary, footer };

} // namespace nuvora
