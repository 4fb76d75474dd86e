#include "platform/terminal/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/host_io.h"
#include "platform/temporary_files.h"

namespace platform {

namespace {

// What the signal handler needs, in plain storage it may read without locks or allocation.
struct RestoreState {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  termios saved{};
  std::array<char, 512> bytes{};
  std::size_t length = 0;
};

RestoreState& state() {
  static RestoreState s;
  return s;
}

void restoreNow() {
  RestoreState& s = state();
  if (!s.armed) return;
  s.armed = 0;
  WriteAll(s.fd, std::string_view(s.bytes.data(), s.length));  // a terminal gone takes none
  ::tcsetattr(s.fd, TCSADRAIN, &s.saved);
}

void onSignal(int signal) {
  int e = errno;
  RemoveNotedTemporaryFiles();  // a save under way leaves no half-written file behind
  restoreNow();
  // The handler was reset to the default on entry; the signal, sent again, ends the process as it
  // would have without us once the handler returns.
  ::raise(signal);
  errno = e;
}

void atExit() { restoreNow(); }

}  // namespace

void ArmTerminalRestore(int fd, const termios& saved, std::string resetBytes) {
  RestoreState& s = state();
  s.armed = 0;
  s.fd = fd;
  s.saved = saved;
  s.length = std::min(resetBytes.size(), s.bytes.size());
  std::memcpy(s.bytes.data(), resetBytes.data(), s.length);
  s.armed = 1;
}

void DisarmTerminalRestore() { state().armed = 0; }

void InstallRestoreHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(atExit);
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::sigaction(signal, &action, nullptr);
}

}  // namespace platform
