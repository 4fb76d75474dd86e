#pragma once

// What a command-line program asks of the host beyond files: whether a person watches its
// standard error, and how many processors it may use.

namespace platform {

/// True when standard error is a terminal (a progress display is then wanted).
bool StandardErrorIsTerminal();

/// The processors this process may run on (its affinity), at least 1.
int AvailableProcessors();

}  // namespace platform
