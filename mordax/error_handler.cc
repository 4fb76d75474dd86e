/*
 * Turns failure codes into decisions, and decisions into the next step of the run.
 * MordaxErrorHandler shows the message and picks a Resume value, StepAfterFailure maps that to a
 * step, and ResumeScreen supplies a destination when the handler only says to go on. Printer
 * failures in a listing take a shorter path: TryPrinter catches them around a single operation, so
 * a refused line is repeated without restarting the screen.
 */
#include "mordax/error_handler.h"

#include <string>

#include "kelsub/console_routines.h"
#include "keltra/detail/ascii.h"
#include "keltra/detail/number_text.h"
#include "mordax/screens.h"
#include "platform/error.h"

namespace mordax {

namespace {

bool IsPrinterError(int code) {
  return code == platform::errc::kDeviceTimeout || code == platform::errc::kDeviceFault ||
         code == platform::errc::kOutOfPaper;
}

// Runs one printer operation. A printer failure goes to the handler, which shows its message and
// always decides on a retry after a key: returns false, and the caller tries again. Other
// failures are thrown on.
template <typename Operation>
bool TryPrinter(Mordax& mordax, Operation&& operation) {
  try {
    operation();
    return true;
  } catch (const platform::MachineError& e) {
    // Checked before the handler runs because the handler's answer is dropped on the next line,
    // which works only for codes that it answers with kRetry. Both places use IsPrinterError, so
    // they cannot disagree.
    if (!IsPrinterError(e.code())) throw;
    MordaxErrorHandler(mordax, e.code());
    return false;
  }
}

}  // namespace

Resume MordaxErrorHandler(Mordax& mordax, int code) {
  MordaxState& state = mordax.state;
  platform::Console& console = mordax.machine.console;
  if (IsPrinterError(code)) {
    kelsub::TextScreen(console);
    kelsub::PrintCentred(console, 12, " PRINTER OFF, OFFLINE OR OUT OF PAPER. ");
    kelsub::PrintCentred(console, 14, " PLEASE FIX ");
    kelsub::PressAnyKey(console);
    return Resume::kRetry;
  }
  switch (code) {
    case platform::errc::kDiskNotReady: {
      console.beep();
      kelsub::PrintCentred(console, 16,
                           "    DRIVE " + state.driveLetter + " not ready or door open    ");
      // Keys other than R and S, an empty key included, bring the question up again; lower-case r
      // and s count too.
      for (;;) {
        kelsub::PrintCentred(console, 17, "press R to retry or S to select another drive");
        std::string key = console.waitKey();
        char answer = key.empty() ? '\0' : keltra::AsciiUpper(key[0]);
        if (answer == 'R') {
          kelsub::ClearRow(console, 16);
          kelsub::ClearRow(console, 17);
          return Resume::kRetry;
        }
        if (answer == 'S') return Resume::kSelectDrive;
      }
    }
    case platform::errc::kPathNotFound:
    case platform::errc::kFileNotFound: return Resume::kContinue;
    default:
      console.printLine("ERROR NUMBER " + keltra::FormatNumber(static_cast<float>(code)));
      return Resume::kEnd;
  }
}

std::optional<Step> StepAfterFailure(Mordax& mordax, Step failed, int code) {
  switch (MordaxErrorHandler(mordax, code)) {
    case Resume::kRetry: return failed;
    case Resume::kContinue: return std::nullopt;
    case Resume::kSelectDrive: return Step{SelectDrive, "SelectDrive"};
    case Resume::kEnd:
      kelsub::PressAnyKey(mordax.machine.console);  // the message stays readable
      mordax.state.exitCode = 1;
      return Step{};
  }
  // Reached only by a value outside the enumeration; the run then ends with the exit code as it
  // was.
  return Step{};
}

Step ResumeScreen(Mordax& mordax, Step failed, int code) {
  if (std::optional<Step> resume = StepAfterFailure(mordax, failed, code)) return *resume;
  if (mordax.state.dataDirectory.empty()) return {SelectDrive, "SelectDrive"};
  return {SelectSounding, "SelectSounding"};
}

// The loop ends only when the line is accepted or another kind of failure is thrown. Two refusals
// before success mean two messages, two key presses and a result of true.
bool PrintWithRetry(Mordax& mordax, std::string_view line) {
  bool handled = false;
  while (!TryPrinter(mordax, [&] { mordax.machine.printer.printLine(line); })) handled = true;
  return handled;
}

bool EndListing(Mordax& mordax) {
  // A refusal here is a retry too: the caller prints the whole listing again.
  return TryPrinter(mordax, [&] { mordax.machine.printer.endListing(); });
}

}  // namespace mordax
