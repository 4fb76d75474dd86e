#pragma once

#include "platform/console.h"
#include "platform/devices.h"
#include "platform/file_system.h"
#include "platform/shell.h"

namespace platform {

/// Everything the programs may touch of the machine. A backend (terminal or scripted) owns the
/// parts; the programs receive this bundle by reference.
struct Machine {
  Console& console;
  FileSystem& files;
  Printer& printer;
  Clock& clock;
  Shell& shell;
};

/// The display capabilities that `KELTRA_DISPLAY` names: "E" (all three graphics modes), "M"
/// (monochrome and two-colour), "C" (two-colour only), "N" (none). Unknown letters count as "E".
std::set<DisplayMode> modesForDisplay(std::string_view letter);

}  // namespace platform
