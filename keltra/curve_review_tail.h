#pragma once

#include "keltra/program.h"

namespace keltra {

/// The end of the review, with the plot still showing: the offer of the field-data listing, then
/// digitizing for a field sounding, then the interpretation.
Step ReviewTail(Keltra& k);

}  // namespace keltra
