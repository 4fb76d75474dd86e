#pragma once

#include <termios.h>

#include <string>

namespace platform {

/// Puts the terminal back however the program ends. Armed with the terminal's settings from before
/// the program took it over and the bytes that undo its screen set-up (leave the alternate screen,
/// show the cursor, plain colours); SIGINT, SIGTERM, SIGHUP and SIGQUIT then restore the terminal
/// (and remove the temporary file of a save under way) before the signal ends the process as it
/// would have, and so does an exit() from anywhere.
/// One per process: the signal path cannot reach an object, so the armed state is the only state
/// kept outside the program object.
void ArmTerminalRestore(int fd, const termios& saved, std::string resetBytes);
/// The terminal was restored the ordinary way; signals and exit() leave it alone from now on.
void DisarmTerminalRestore();
/// Installs the handlers (before the curses library installs its own).
void InstallRestoreHandlers();

}  // namespace platform
