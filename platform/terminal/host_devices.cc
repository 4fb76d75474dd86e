#include "platform/terminal/host_devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/error.h"
#include "platform/png_image.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void printerFault(int error, const fs::path& file) {
  bool full = error == ENOSPC || error == EDQUOT;
  throw MachineError(full ? errc::kOutOfPaper : errc::kDeviceFault, file.string());
}

}  // namespace

double HostClock::secondsSinceMidnight() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

void HostClock::sleep(double seconds) {
  if (!(seconds > 0)) return;
  if (seconds > 86400) seconds = 86400;
  timespec left{};
  left.tv_sec = static_cast<time_t>(seconds);
  left.tv_nsec = static_cast<long>((seconds - std::floor(seconds)) * 1e9);
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

fs::path FilePrinter::fileFromEnvironment() {
  const char* value = std::getenv("KELTRA_PRINTER");
  return value && *value ? fs::path(value) : fs::path("printer.txt");
}

void FilePrinter::printLine(std::string_view line) {
  int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) printerFault(errno, file_);
  std::string text(line);
  text += '\n';
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      printerFault(e, file_);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) printerFault(errno, file_);
}

fs::path FilePrinter::nextPicture() const {
  fs::path dir = file_.parent_path();
  std::string stem = file_.stem().string();
  if (stem.empty()) stem = "printer";
  for (int n = 1;; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "-%04d.png", n);
    fs::path candidate = dir / (stem + number);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

void FilePrinter::printScreen(const Screen& screen) {
  fs::path picture = nextPicture();
  try {
    WritePng(screen, picture);
  } catch (const MachineError& e) {
    throw MachineError(e.code() == errc::kDiskFull ? errc::kOutOfPaper : errc::kDeviceFault,
                       picture.string());
  }
  printLine("[screen dump: " + picture.filename().string() + "]");
}

}  // namespace platform
