#pragma once

// What a command-line program asks of the host beyond files: whether a person watches its
// standard error, and how many processors it may use.

#include <cstddef>

namespace platform {

/// True when standard error is a terminal (a progress display is then wanted).
bool StandardErrorIsTerminal();

/// The columns a table written to standard output has room for: the terminal's width when it
/// is a terminal, else COLUMNS when that is a positive number (a caller that stands for a
/// terminal of that width), else 0, no limit (a file or a pipe gets every column whole).
std::size_t StandardOutputColumns();

/// The processors this process may run on (its affinity), at least 1.
int AvailableProcessors();

}  // namespace platform
