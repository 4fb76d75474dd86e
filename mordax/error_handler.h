#pragma once

#include <optional>
#include <string_view>

#include "mordax/program.h"
#include "platform/error.h"

namespace mordax {

/// Where the run goes on after a failure.
enum class Resume {
  kRetry,        // try the failed step again
  kContinue,     // go on with the step after the failed one
  kSelectDrive,  // back to the drive question
  kEnd,          // the program ends
};

/// MORDAX's central error handler, by code: printer errors (24, 25, 27) show " PRINTER OFF,
/// OFFLINE OR OUT OF PAPER. " and retry after a key; 71 (disk not ready) asks "press R to retry or
/// S to select another drive"; with 76 and 53 the run continues (a probe's "not there": the probe
/// tells its screen so, see Probe); any other code prints "ERROR NUMBER " and the code, and the run
/// ends.
Resume MordaxErrorHandler(Mordax& mordax, int code);

/// The handler's decision for a failure of the step `failed`, as the step to resume at: `failed`
/// itself for a retry, the drive question, or the end of the run (after a key, so that the message
/// stays readable; the run then returns 1). Nothing when the handler lets the run go on with the
/// step after the failed one (path or file not found): what that step is, the caller knows. The
/// one place where a decision of the handler becomes a step.
std::optional<Step> StepAfterFailure(Mordax& mordax, Step failed, int code);

/// The handler as the screen loop calls it. A failure that the handler lets go on leaves nothing
/// to do on its screen: the run goes on with the list it leads to, the sounding list once a data
/// directory was chosen, the drive question before.
Step ResumeScreen(Mordax& mordax, Step failed, int code);

/// What a probe found: whether the drive or the file answered. When the handler sends the run
/// elsewhere instead (the screen tried again, the drive question, the end), `resume` is the step
/// that the screen returns.
struct ProbeResult {
  bool answered = false;
  std::optional<Step> resume;
};

/// Runs `operation`, which tries a drive or a file to learn whether it is there, as the first
/// thing the screen `here` does: a retry of the probe is then a retry of `here`. A failure goes to
/// the handler; one that it lets go on (path or file not found) means "not there".
template <typename Operation>
ProbeResult Probe(Mordax& mordax, Step here, Operation&& operation) {
  try {
    operation();
    return {.answered = true, .resume = std::nullopt};
  } catch (const platform::MachineError& error) {
    return {.answered = false, .resume = StepAfterFailure(mordax, here, error.code())};
  }
}

/// Prints one printer line, through the handler's retry when the printer fails. Returns whether
/// the handler ran (the screen then shows its message, not what stood there). Failures that are
/// not the printer's are thrown on.
bool PrintWithRetry(Mordax& mordax, std::string_view line);

/// Ends the listing printed since the last end (Printer::endListing). When the printer refuses
/// it, the handler shows its message and this returns false: the listing is lost and must be
/// printed again. Failures that are not the printer's are thrown on.
bool EndListing(Mordax& mordax);

}  // namespace mordax
