#include "platform/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace platform {

namespace {

// A slot is free (0), being filled or emptied (1), or holds a path (2). Enough for every worker of
// a survey run writing at once.
struct Slot {
  std::atomic<int> state{0};
  char path[PATH_MAX] = {};
};
constexpr std::size_t kSlots = 64;
std::array<Slot, kSlots> slots;

void (*beforeEndHook)() = nullptr;

void onSignal(int signal) {
  const int e = errno;
  RemoveNotedTemporaryFiles();
  if (beforeEndHook) beforeEndHook();
  // The handler was reset to the default on entry: the signal sent again ends the process.
  ::raise(signal);
  errno = e;
}

// The process number of a name `.keltra-PID-N.tmp`, or 0 for any other name.
long ProcessOfName(const std::string& name) {
  constexpr std::string_view kStart = ".keltra-";
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() <= kStart.size() + kEnd.size() || name.compare(0, kStart.size(), kStart) != 0 ||
      name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
    return 0;
  const std::string middle = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size()) return 0;
  for (std::size_t i = 0; i < middle.size(); ++i)
    if (i != dash && (middle[i] < '0' || middle[i] > '9')) return 0;
  if (dash > 9) return 0;  // beyond any process number
  return std::stol(middle.substr(0, dash));
}

}  // namespace

int NoteTemporaryFile(std::string_view path) {
  if (path.size() >= PATH_MAX) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    int expected = 0;
    if (!slots[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slots[i].path, path.data(), path.size());
    slots[i].path[path.size()] = '\0';
    slots[i].state.store(2);
    return static_cast<int>(i);
  }
  return -1;
}

void ForgetTemporaryFile(int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= kSlots) return;
  slots[static_cast<std::size_t>(slot)].state.store(0);
}

void RemoveNotedTemporaryFiles() {
  for (Slot& slot : slots)
    if (slot.state.load() == 2) ::unlink(slot.path);
}

void RemoveTemporaryFilesOnSignals(void (*beforeEnd)()) {
  beforeEndHook = beforeEnd;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

std::string TemporaryFileName(long pid, unsigned long count) {
  return ".keltra-" + std::to_string(pid) + "-" + std::to_string(count) + ".tmp";
}

void RemoveAbandonedTemporaryFiles(const std::filesystem::path& directory) {
  static std::mutex mutex;
  static std::set<std::string> seen;
  {
    std::lock_guard lock(mutex);
    if (!seen.insert(directory.string()).second) return;
  }
  const long self = static_cast<long>(::getpid());
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec)) {
    const long pid = ProcessOfName(it->path().filename().string());
    if (pid <= 0 || pid == self) continue;
    // Only a process that does not exist: one of another user answers EPERM and keeps its file.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

}  // namespace platform
