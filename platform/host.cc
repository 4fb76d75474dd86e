/*
 * Answers questions about the terminal and processors from system calls, with fallbacks when those
 * give nothing usable.
 */
#include "platform/host.h"

#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>

#include <thread>

namespace platform {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

std::size_t StandardOutputColumns() {
  winsize size{};
  if (::isatty(STDOUT_FILENO) == 1 && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      size.ws_col > 0)
    return size.ws_col;
  const char* columns = std::getenv("COLUMNS");
  if (columns == nullptr || *columns == '\0') return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(columns, &end, 10);
  // The number must run to the end of the string, so "80x" gives 0; strtoul accepts a minus sign
  // and wraps the value, hence the separate test.
  return *end == '\0' && columns[0] != '-' && value > 0 && value < 100000 ? value : 0;
}

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  // hardware_concurrency may return 0 when the count is unknown.
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace platform
