#pragma once

// The temporary files of atomic writes (`.keltra-PID-N.tmp` beside the file they replace): those
// being written are known to a signal that ends the program, and those that a program ended
// without removing are removed by a later write in the same directory.

#include <filesystem>
#include <string_view>

namespace platform {

/// Notes `path` as a temporary file being written until ForgetTemporaryFile(slot). Returns the
/// slot, or -1 when every slot is taken (the file is then not removed on a signal).
int NoteTemporaryFile(std::string_view path);
void ForgetTemporaryFile(int slot);

/// Removes every temporary file noted now. Safe in a signal handler: unlink(2) and atomics only.
void RemoveNotedTemporaryFiles();

/// SIGINT, SIGTERM and SIGHUP remove the noted temporary files, call `beforeEnd` (when given; it
/// must be safe in a signal handler), and then end the process as the signal would have.
void RemoveTemporaryFilesOnSignals(void (*beforeEnd)() = nullptr);

/// The name of the temporary file number `count` of the process `pid`.
std::string TemporaryFileName(long pid, unsigned long count);

/// Removes the temporary files in `directory` whose process is gone (no process of that number
/// runs on this host). Each directory is looked at once per process, at its first write.
void RemoveAbandonedTemporaryFiles(const std::filesystem::path& directory);

}  // namespace platform
