/*
 * Builds the devices a program runs on, hands them over as one Machine and turns the way the run
 * ends into an exit status. The terminal comes first, then the devices, with those that others are
 * built from ahead of them.
 */
#include "platform/terminal/terminal.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/presenting_devices.h"
#include "platform/terminal/curses_terminal.h"
#include "platform/terminal/host_devices.h"

namespace platform {

namespace {

void Tell(std::string_view name, std::string_view message) {
  // The precision, which must be an int, bounds each read, since a string_view need not end in a
  // null byte.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
               static_cast<int>(message.size()), message.data());
}

}  // namespace

int RunInTerminal(std::string_view name, int (*program)(Machine&)) {
  std::string problem;
  std::unique_ptr<CursesTerminal> terminal = CursesTerminal::open(problem);
  if (!terminal) {
    Tell(name, problem);
    return 1;
  }
  // The terminal is declared outside this block because the handler still closes it; the devices
  // inside are already destroyed by then.
  try {
    Screen screen;
    Console console(screen, *terminal, *terminal);
    const char* display = std::getenv("KELTRA_DISPLAY");
    console.setAvailableModes(modesForDisplay(display ? display : "E"));
    FileSystem files(FileSystem::drivesFromEnvironment(), std::filesystem::current_path());
    PresentBeforeFileOperations(files, console);
    HostClock hostClock;
    PresentingClock clock(hostClock, console);
    std::unique_ptr<Printer> hostPrinter = PrinterFromEnvironment();
    PresentingPrinter printer(*hostPrinter, console);
    Shell shell(printer);
    Machine machine{console, files, printer, clock, shell};
    int status = program(machine);
    terminal->close();
    return status;
  } catch (const std::exception& e) {
    // Closing comes before the message, so the text is written after curses has let go of the
    // screen.
    terminal->close();
    Tell(name, std::string("stopped: ") + e.what());
    return 1;
  }
}

}  // namespace platform
