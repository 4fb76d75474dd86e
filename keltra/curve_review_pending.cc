// The listing offer, digitizing and the interpretation are still to come; until they are, the
// review ends here. This file goes when they land.
#include "keltra/curve_review_tail.h"
#include "keltra/not_built.h"

namespace keltra {

Step ReviewTail(Keltra& k) { return NotBuiltYet(k, "DIGITIZING AND INTERPRETATION"); }

}  // namespace keltra
