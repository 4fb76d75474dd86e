#pragma once

// Loading a saved field (FLD) or digitized (DGT) sounding: the survey area, then the sounding by
// number and kind or chosen from the list of the area's files.

#include <string>
#include <string_view>

#include "keltra/loading.h"
#include "keltra/program.h"

namespace keltra {

// LoadAreaQuestion and LoadNumberQuestion are declared in loading.h. The area's directory is
// checked without creating or removing anything; the sounding is chosen by number and kind or
// from the list (FILE), read, plotted and confirmed.

/// Builds the listing of `drive`\`directoryName`: FLD names sorted, DGT names sorted, "EXIT" last,
/// cut off at the lists' capacities (FLD names first).
void BuildFileListing(Keltra& k);

/// The sounding number a listed file name stands for: what lies between the survey-area prefix
/// (up to 4 characters of `directoryName`) and the dot; for a name that does not begin with that
/// prefix (a file of other origin), the whole base name.
std::string SoundingNumberOfFile(std::string_view fileName, std::string_view directoryName);

}  // namespace keltra
