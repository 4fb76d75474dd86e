/*
 * Each wrapper flushes the console first and only then forwards the call, because the forwarded
 * work may block.
 */
#include "platform/presenting_devices.h"

namespace platform {

void PresentingPrinter::printLine(std::string_view line) {
  console_.flush();
  printer_.printLine(line);
}

void PresentingPrinter::printScreen(const Screen& screen) {
  console_.flush();
  printer_.printScreen(screen);
}

void PresentingPrinter::endListing() {
  console_.flush();  // a command printer runs its job now
  printer_.endListing();
}

void PresentingClock::sleep(double seconds) {
  console_.flush();
  clock_.sleep(seconds);
}

void PresentBeforeFileOperations(FileSystem& files, Console& console) {
  // The hook holds a reference, so the console must outlive every file operation that runs it.
  files.setBeforeOperation([&console] { console.flush(); });
}

}  // namespace platform
