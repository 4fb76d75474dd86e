/*
 * Gives steps that have no screen of their own a common body: the caller's text, a key press, then
 * the main menu.
 */
#include "keltra/not_built.h"

#include <string>

#include "kelsub/console_routines.h"
#include "keltra/menus.h"

namespace keltra {

Step NotBuiltYet(Keltra& keltra, std::string_view part) {
  platform::Console& console = keltra.console();
  kelsub::TextScreen(console);
  kelsub::PrintCentred(console, 10, " " + std::string(part) + " ");
  kelsub::PrintCentred(console, 12, " THIS PART OF THE PROGRAM IS NOT BUILT YET. ");
  kelsub::PressAnyKey(console);
  return kMainMenu;
}

}  // namespace keltra
