#pragma once

// Writing to a host file descriptor: the one loop that every writer of files, printers and the
// terminal goes through.

#include <string_view>

namespace platform {

/// Writes all of `data` to `fd`, writing again where a write was partial or interrupted by a
/// signal. Returns 0 once everything is written, or the errno of the write that failed (EIO for
/// one that wrote nothing); what came before the failure stays written. Safe in a signal handler:
/// it calls write(2) and nothing else.
int WriteAll(int fd, std::string_view data);

}  // namespace platform
