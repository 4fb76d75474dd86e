#pragma once

// The file listing of the loading screens (LoadAreaQuestion and LoadNumberQuestion, steps.h).

#include <string>
#include <string_view>

#include "keltra/program.h"

namespace keltra {

/// Builds the listing of `drive`\`directoryName`: FLD names sorted, DGT names sorted, "EXIT" last,
/// cut off at the lists' capacities (FLD names first).
void BuildFileListing(Keltra& k);

/// The sounding number a listed file name stands for: what lies between the survey-area prefix
/// (up to 4 characters of `directoryName`) and the dot; for a name that does not begin with that
/// prefix (a file of other origin), the whole base name.
std::string SoundingNumberOfFile(std::string_view fileName, std::string_view directoryName);

}  // namespace keltra
