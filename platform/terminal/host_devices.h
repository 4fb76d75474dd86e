#pragma once

#include <filesystem>
#include <memory>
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
  /// The name of picture `number` beside the printer file: printer-0001.png and so on.
  std::filesystem::path picture(int number) const;

  std::filesystem::path file_;
};

/// The printer as a command, for KELTRA_PRINTER "|COMMAND" (for example "|lp -d office"): each
/// listing (the lines of one print action, up to `endListing`) and each screen dump (a PNG picture
/// of the screen) is one run of COMMAND through /bin/sh with the listing or the picture on its
/// standard input. Its output is thrown away; its exit status decides. A command that cannot be
/// started or ends otherwise than with status 0 is a device fault (25), one still running after
/// `timeLimit` seconds is ended and is a time-out (24); the listing is then dropped, never taken
/// as printed.
class CommandPrinter : public Printer {
 public:
  explicit CommandPrinter(std::string command, double timeLimit = 60)
      : command_(std::move(command)), timeLimit_(timeLimit) {}
  /// Lines not yet ended are sent at the end of the run; their fault can no longer be shown.
  ~CommandPrinter() override;

  void printLine(std::string_view line) override;
  void printScreen(const Screen& screen) override;
  void endListing() override;
  const std::string& command() const { return command_; }

 private:
  void run(const std::string& input);

  std::string command_;
  double timeLimit_;
  std::string listing_;
  bool pending_ = false;
};

/// The printer that KELTRA_PRINTER names: a command when it starts with "|", else a file.
std::unique_ptr<Printer> PrinterFromEnvironment();

}  // namespace platform
