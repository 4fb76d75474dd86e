#pragma once

#include <string>

namespace platform {

/// Why the terminal type `term` (the value of TERM; nullptr when it is not set) cannot show the
/// screens, as one line naming TERM and its value: not set, not known to the terminal database,
/// or a terminal that cannot move the cursor to a place (TERM=dumb). "" when it can.
std::string TerminalTypeProblem(const char* term);

}  // namespace platform
