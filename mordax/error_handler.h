#pragma once

#include <string_view>

#include "mordax/program.h"

namespace mordax {

/// Where the run goes on after a failure.
enum class Resume {
  kRetry,        // try the failed step again
  kContinue,     // go on with the step after the failed one
  kSelectDrive,  // back to the drive question
  kEnd,          // the program ends
};

/// MORDAX's central error handler: sets lastError to -1, then by code: printer errors (24, 25,
/// 27) show " PRINTER OFF, OFFLINE OR OUT OF PAPER. " and retry after a key; 71 (disk not ready)
/// asks "press R to retry or S to select another drive"; 76 and 53 are recorded in lastError and
/// the run continues; any other code prints "ERROR NUMBER " and the code, and the run ends.
Resume MordaxErrorHandler(Mordax& mordax, int code);

/// Prints one printer line, through the handler's retry when the printer fails. Returns whether
/// the handler ran (the screen then shows its message, not what stood there). Failures that are
/// not the printer's are thrown on.
bool PrintWithRetry(Mordax& mordax, std::string_view line);

/// Ends the listing printed since the last end (Printer::endListing). When the printer refuses
/// it, the handler shows its message and this returns false: the listing is lost and must be
/// printed again. Failures that are not the printer's are thrown on.
bool EndListing(Mordax& mordax);

}  // namespace mordax
