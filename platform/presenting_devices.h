#pragma once

#include <string_view>

#include "platform/console.h"
#include "platform/devices.h"
#include "platform/file_system.h"

namespace platform {

// Work that can take time (printing, a pause, the disk) first brings the user's view up to date
// with what the console has drawn, so that a screen announcing the work (" SAVING ......",
// "PLEASE WAIT") is seen while it runs and not only at the next wait for a key. The backends give
// the programs these in place of their own printer and clock, and hook the file system the same
// way. Showing an unchanged screen again costs nothing.

/// A printer that shows the screen before each line and each screen dump.
class PresentingPrinter final : public Printer {
 public:
  PresentingPrinter(Printer& printer, Console& console) : printer_(printer), console_(console) {}
  void printLine(std::string_view line) override;
  void printScreen(const Screen& screen) override;
  void endListing() override;

 private:
  Printer& printer_;
  Console& console_;
};

/// A clock that shows the screen before each sleep.
class PresentingClock final : public Clock {
 public:
  PresentingClock(Clock& clock, Console& console) : clock_(clock), console_(console) {}
  double secondsSinceMidnight() override { return clock_.secondsSinceMidnight(); }
  void sleep(double seconds) override;

 private:
  Clock& clock_;
  Console& console_;
};

/// Makes `files` show the screen before each disk operation.
void PresentBeforeFileOperations(FileSystem& files, Console& console);

}  // namespace platform
