// Loading is still to come; this file goes when it lands.
#include "keltra/loading.h"
#include "keltra/not_built.h"

namespace keltra {

Step LoadAreaQuestion(Keltra& keltra) { return NotBuiltYet(keltra, "LOADING A SOUNDING FROM DISK"); }
Step LoadNumberQuestion(Keltra& keltra) { return NotBuiltYet(keltra, "LOADING A SOUNDING FROM DISK"); }

}  // namespace keltra
