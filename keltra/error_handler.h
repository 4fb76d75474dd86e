#pragma once

#include <optional>

#include "keltra/program.h"
#include "platform/error.h"

namespace keltra {

/// Where a failure is being handled. At a probe (a drive, directory, file or graphics mode tried to
/// learn whether it exists) the handler may let the probe go on with its next step; anywhere else
/// a failure is always shown or resumed, never skipped.
enum class ErrorSite { kStep, kProbe };

/// The central error handler. Tests its table in order on `code` and the markers of ProgramState;
/// the first row that matches shows its message, changes its markers and decides. Returns the
/// screen to resume at, or nothing when the failed step counts as done and the probe goes on.
///
/// The rows that go on with the next step (mode test, directory check, probe file missing, file
/// existence test) and the loading directory check (resume at LoadNumberQuestion) answer a probe.
/// They match only at a probe: a marker left from an earlier check must not turn a real failure
/// later (a 76 while saving, under a stale "dir") into silence or into success.
/// `location` is shown in the generic message only (0 where none is kept).
std::optional<Step> HandleError(Keltra& keltra, int code, int location, ErrorSite site);

/// The handler as the screen loop calls it: a failure of a step, resumed at a screen.
Step ErrorHandler(Keltra& keltra, int code, int location);

/// Runs `operation` as a probe. Returns nothing when it succeeded or when the handler lets the
/// probe go on (the markers then say what was found); otherwise the screen to resume at, which the
/// caller returns.
template <typename Operation>
std::optional<Step> Probe(Keltra& keltra, Operation&& operation) {
  try {
    operation();
    return std::nullopt;
  } catch (const platform::MachineError& error) {
    return HandleError(keltra, error.code(), 0, ErrorSite::kProbe);
  }
}

}  // namespace keltra
