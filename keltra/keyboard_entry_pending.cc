// Keyboard entry is still to come; this file goes when it lands.
#include "keltra/keyboard_entry.h"
#include "keltra/not_built.h"

namespace keltra {

Step UnitsQuestion(Keltra& keltra) { return NotBuiltYet(keltra, "KEYBOARD ENTRY OF A SOUNDING"); }

}  // namespace keltra
