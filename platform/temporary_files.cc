#include "platform/temporary_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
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

// True for a name `.keltra-PID-N.tmp`.
bool IsTemporaryName(const std::string& name) {
  constexpr std::string_view kStart = ".keltra-";
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() <= kStart.size() + kEnd.size() || name.compare(0, kStart.size(), kStart) != 0 ||
      name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) != 0)
    return false;
  const std::string middle = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  const std::size_t dash = middle.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == middle.size()) return false;
  for (std::size_t i = 0; i < middle.size(); ++i)
    if (i != dash && (middle[i] < '0' || middle[i] > '9')) return false;
  return true;
}

sigset_t HeldSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
  return set;
}

// Removes the temporary file at `path` when no one holds it locked and it is old enough.
void RemoveWhenAbandoned(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat status {};
  // A writer locks its file as soon as it has made it: a file that we lock is written by no one.
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
      std::time(nullptr) - status.st_mtime > kAbandonedAfter.count())
    ::unlink(path.c_str());
  ::close(fd);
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

HeldSignals::HeldSignals() {
  const sigset_t set = HeldSet();
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

HeldSignals::~HeldSignals() {
  const sigset_t set = HeldSet();
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool HeldSignals::wait(std::chrono::milliseconds timeout) {
  if (signal_ != 0) return true;
  const sigset_t set = HeldSet();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const timespec wait{static_cast<time_t>(seconds.count()),
                      static_cast<long>((timeout - seconds).count() * 1000000)};
  const int taken = ::sigtimedwait(&set, nullptr, &wait);
  if (taken > 0) signal_ = taken;
  return signal_ != 0;
}

void HeldSignals::endBySignal() {
  RemoveNotedTemporaryFiles();
  if (beforeEndHook) beforeEndHook();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_, &action, nullptr);
  ::raise(signal_);  // pending while it is blocked; delivered when it is unblocked
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::_exit(128 + signal_);  // not reached
}

void RemoveAbandonedTemporaryFiles(const std::filesystem::path& directory) {
  static std::mutex mutex;
  static std::set<std::string> seen;
  {
    std::lock_guard lock(mutex);
    if (!seen.insert(directory.string()).second) return;
  }
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
       it.increment(ec))
    if (IsTemporaryName(it->path().filename().string())) RemoveWhenAbandoned(it->path());
}

}  // namespace platform
