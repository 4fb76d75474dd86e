#pragma once

#include "keltra/program.h"

namespace keltra {

/// Keyboard entry of a sounding starts here: the unit of the spacings is asked first.
Step UnitsQuestion(Keltra& keltra);

inline constexpr Step kUnitsQuestion{UnitsQuestion, "UnitsQuestion"};

}  // namespace keltra
