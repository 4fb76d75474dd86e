#pragma once

#include <string_view>

#include "keltra/program.h"

namespace keltra {

/// Says plainly that a part of the program is not built yet, waits for a key and returns to the
/// MainMenu. Stands in for screens still to come.
Step NotBuiltYet(Keltra& keltra, std::string_view part);

}  // namespace keltra
