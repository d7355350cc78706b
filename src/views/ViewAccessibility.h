#pragma once

namespace nuvora::ViewAccessibility {

// The kit's descriptions for assistive technology and those of the shared views (the
// disclosure header), installed once by the program at start; see KitAccessibility.
void install();

} // namespace nuvora::ViewAccessibility
