#pragma once

#include "keltra/program.h"

namespace keltra {

/// Loading a sounding from disk: the survey area (and its directory check) first.
Step LoadAreaQuestion(Keltra& keltra);
/// Loading a sounding from disk: the sounding number and file kind, or the file list.
Step LoadNumberQuestion(Keltra& keltra);

inline constexpr Step kLoadAreaQuestion{LoadAreaQuestion, "LoadAreaQuestion"};
inline constexpr Step kLoadNumberQuestion{LoadNumberQuestion, "LoadNumberQuestion"};

}  // namespace keltra
