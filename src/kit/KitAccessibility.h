#pragma once

namespace nuvora::KitAccessibility {

// Gives assistive technology the kit's own descriptions: of AccessibleControl
// widgets, of buttons with an AccessibleValue and of containers read in
// LayoutOrder. Qt keeps its factories for the whole process, so the program installs
// them once at start, before any window exists; installing again changes nothing.
void install();

} // namespace nuvora::KitAccessibility
