#pragma once

#include <string_view>

#include "platform/machine.h"

namespace platform {

/// Runs `program` on the user's terminal and returns its exit status. Sets up the terminal
/// (curses), the host clock, the file printer (`KELTRA_PRINTER`), the drives (`KELTRA_DRIVES`) and
/// the display (`KELTRA_DISPLAY`, `KELTRA_GRAPHICS`), and gives the terminal back as it was on
/// every way out: the normal end, an error end (the message then goes to standard error, status 1),
/// and SIGINT, SIGTERM, SIGHUP and SIGQUIT. Every message it writes begins with "`name`: ".
int RunInTerminal(std::string_view name, int (*program)(Machine&));

}  // namespace platform
