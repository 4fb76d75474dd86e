#pragma once

#include <cstddef>
#include <iosfwd>

#include "survey/command_line.h"

namespace survey {

/// `interpret DIR`: every sounding of DIR interpreted on `jobs` workers, the table to `out`, the
/// CSV file when asked for, messages and the progress bar (when `showProgress`) to `err`. A table
/// wider than `tableWidth` columns (0: no limit) is fitted to it, saying so when messages are cut.
/// Returns the exit status: 0 when every sounding is ok or check, 1 when any failed (or there
/// was none, or the CSV could not be written), 2 when DIR is not a directory.
int RunInterpret(const InterpretCommand& command, std::ostream& out, std::ostream& err,
                 bool showProgress, std::size_t tableWidth = 0);

/// For a signal that ends the program during RunInterpret: clears the progress line when it is
/// showing and says on standard error how many of the soundings were done (nothing outside a
/// run). Safe in a signal handler.
void ReportInterruptedRun();

}  // namespace survey
