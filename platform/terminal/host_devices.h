#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/devices.h"

namespace platform {

/// The host's clock in local time.
class HostClock : public Clock {
 public:
  double secondsSinceMidnight() override;
  /// Sleeps in the kernel; a signal does not cut the sleep short.
  void sleep(double seconds) override;
};

/// The printer as a text file: each line is appended as it is printed (the file is opened and
/// closed for each, so nothing stays open between screens). A screen dump is a PNG picture beside
/// the file, named after it with the next free number (printer-0001.png, printer-0002.png, ...),
/// and a line naming the picture is printed. A file that cannot be written is a device fault (25);
/// a full disk is out of paper (27).
class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::filesystem::path file) : file_(std::move(file)) {}
  /// The printer file from `KELTRA_PRINTER` (default "printer.txt").
  static std::filesystem::path fileFromEnvironment();

  void printLine(std::string_view line) override;
  void printScreen(const Screen& screen) override;
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path nextPicture() const;

  std::filesystem::path file_;
};

}  // namespace platform
