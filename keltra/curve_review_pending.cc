// The review needs the field-curve plot; until it is built the review stands in as not built yet.
// This file goes when the review lands.
#include "keltra/curve_review.h"
#include "keltra/not_built.h"

namespace keltra {

Step CurveReview(Keltra& k) { return NotBuiltYet(k, "REVIEW, CONVERSION AND SAVE OF A SOUNDING"); }
Step CurveReviewWithoutPlot(Keltra& k) { return CurveReview(k); }

}  // namespace keltra
