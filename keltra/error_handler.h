#pragma once

#include <optional>
#include <string_view>

#include "keltra/program.h"
#include "platform/error.h"
#include "platform/screen.h"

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

/// What a probe learned: whether the operation it tried succeeded, or, for a failure that is not
/// the one the probe asks about, the screen the handler resumes at once it has shown its message
/// (the caller returns it).
struct ProbeResult {
  bool found = false;
  std::optional<Step> resume;
};

/// Runs `operation` as a probe: `found` when it succeeded; a failure goes to the handler, which
/// either lets the probe go on (`found` false, the markers changed as its table says) or names
/// the screen to resume at.
template <typename Operation>
ProbeResult Probe(Keltra& keltra, Operation&& operation) {
  try {
    operation();
    return {true, std::nullopt};
  } catch (const platform::MachineError& error) {
    return {false, HandleError(keltra, error.code(), 0, ErrorSite::kProbe)};
  }
}

// The probes of the screens, each under its marker.

/// The drive probe of the DiskDriveMenu: opens `drive` + "CHKDRIVE" for reading under
/// `driveProbe`, emptied again whatever the outcome. `found`: the drive answered, with or without
/// that file.
ProbeResult DriveAnswers(Keltra& keltra);

/// The directory check of the survey area: makes `directory` the current directory of its drive
/// under `directoryTest` "dir", which stays after a directory that exists (the handler empties it
/// for one that does not). `found`: the directory exists.
ProbeResult DirectoryExists(Keltra& keltra, std::string_view directory);

/// Opens `path` for reading under `fileExistenceTest`, cleared again afterwards. `found`: the
/// file exists.
ProbeResult FileExists(Keltra& keltra, std::string_view path);

/// Switches to `mode` with `modeTestFailed` cleared first; the caller holds `displayProbe` set.
/// `found`: the display has the mode (it is left in it); `modeTestFailed` is set when it has not.
ProbeResult GraphicsModeAvailable(Keltra& keltra, platform::DisplayMode mode);

}  // namespace keltra
