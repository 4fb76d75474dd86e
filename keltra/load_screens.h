#pragma once

// The file listing of the loading screens (LoadAreaQuestion and LoadNumberQuestion, steps.h).

#include <string>
#include <string_view>

#include "keltra/program.h"

namespace keltra {

/// Builds the listing of `drive`\`directoryName`: FLD names sorted, DGT names sorted, "EXIT" last,
/// cut off at the lists' capacities (FLD names first).
void BuildFileListing(Keltra& k);

}  // namespace keltra
