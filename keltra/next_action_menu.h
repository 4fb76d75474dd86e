#pragma once

// What to do after an interpretation: another sounding of the same area, the digitized curve
// again, another interpretation of it, the MainMenu, or the end.

#include "keltra/program.h"

namespace keltra {

/// Makes the digitized curve (as it was before any smoothed pass) the current sounding, then
/// offers the six choices.
Step NextActionMenu(Keltra& k);

inline constexpr Step kNextActionMenu{NextActionMenu, "NextActionMenu"};

}  // namespace keltra
