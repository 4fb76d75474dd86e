#pragma once

#include <string_view>

#include "platform/devices.h"

namespace platform {

class Screen;

/// The command interpreter and the print-screen service. It knows only the screen-dump driver
/// commands: "GRAPHICS" and "EGADUMPL" install the built-in dump driver. No host shell is ever
/// started, so no program of that name on the search path can run.
class Shell {
 public:
  explicit Shell(Printer& printer) : printer_(printer) {}

  /// Runs an external command; the outcome is not reported (unknown commands do nothing).
  void run(std::string_view command);
  bool dumpDriverInstalled() const { return dumpDriver_; }

  /// The print-screen request. A graphics screen is dumped as a picture when the dump driver is
  /// installed; otherwise the 25 text rows are printed as lines.
  void printScreen(const Screen& screen);

 private:
  Printer& printer_;
  bool dumpDriver_ = false;
};

}  // namespace platform
