#pragma once

// The temporary files of atomic writes (`.keltra-PID-N.tmp` beside the file they replace): those
// being written are known to a signal that ends the program and locked (flock) while they are
// written, and those that a program ended without removing are removed by a later write in the
// same directory.

#include <chrono>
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

/// The three signals above held for the calling thread, which takes them itself, while it lives:
/// they are blocked in it and in every thread it starts meanwhile (workers inherit the mask), so
/// that no worker is stopped in the middle of a write and none starts one after the signal.
class HeldSignals {
 public:
  HeldSignals();
  /// Unblocks the signals again; one that came and was not taken is then delivered.
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  /// Waits up to `timeout` for one of the signals; true when one came (now or before).
  bool wait(std::chrono::milliseconds timeout);
  /// The signal that came, 0 when none did.
  int signal() const { return signal_; }
  /// Removes the noted temporary files and ends the process by the signal that came, as it would
  /// have ended it. Call only when one came, after the threads that write have stopped.
  [[noreturn]] void endBySignal();

 private:
  int signal_ = 0;
};

/// The name of the temporary file number `count` of the process `pid`.
std::string TemporaryFileName(long pid, unsigned long count);

/// How old an unlocked temporary file must be to be taken as abandoned: one being created is
/// locked at once, so only one left by a process that ended (here, in another container or on
/// another host sharing the directory) is unlocked and this old.
inline constexpr std::chrono::seconds kAbandonedAfter{60};

/// Removes the temporary files in `directory` that no process holds locked and that are older
/// than kAbandonedAfter. Each directory is looked at once per process, at its first write.
void RemoveAbandonedTemporaryFiles(const std::filesystem::path& directory);

}  // namespace platform
