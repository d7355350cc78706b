#pragma once

namespace nuvora {

// The two looks every colour of the kit resolves against. Anything that is not
// `dark` draws light, so a value the kit does not know falls back to the light look.
enum class ColorScheme { light, dark };

} // namespace nuvora
