#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "keltra/program.h"
#include "platform/error.h"
#include "platform/screen.h"

namespace keltra {

/// What a probe tries in order to learn whether it is there: a graphics mode, a drive (its probe
/// file "CHKDRIVE" need not exist), a directory, a file.
enum class ProbeKind : std::uint8_t { kGraphicsMode, kDrive, kDirectory, kFile };

/// The central error handler. Tests its table in order on `code` and, at a probe, on the kind the
/// probe names; the first row that matches shows its message and decides. Returns the screen to
/// resume at, or nothing when the probe's answer is "not there" and the probe goes on.
///
/// Only a probe is ever answered so (a missing graphics mode, drive probe file, directory or
/// file); anywhere else (`probe` empty) a failure is always shown or resumed, never skipped: a
/// 76 while saving is a failure of the save, whatever was checked before it.
std::optional<Step> HandleError(Keltra& keltra, int code, std::optional<ProbeKind> probe);

/// The handler as the screen loop calls it: a failure of a step, resumed at a screen.
Step ErrorHandler(Keltra& keltra, int code);

/// What a probe learned: whether the operation it tried succeeded, or, for a failure that is not
/// the one the probe asks about, the screen the handler resumes at once it has shown its message
/// (the caller returns it).
struct ProbeResult {
  bool found = false;
  std::optional<Step> resume;
};

/// Runs `operation` as a probe of `kind`: `found` when it succeeded; a failure goes to the
/// handler, which either lets the probe go on (`found` false) or names the screen to resume at.
template <typename Operation>
ProbeResult Probe(Keltra& keltra, ProbeKind kind, Operation&& operation) {
  try {
    operation();
    return {true, std::nullopt};
  } catch (const platform::MachineError& error) {
    return {false, HandleError(keltra, error.code(), kind)};
  }
}

// The probes of the screens.

/// The drive probe of the DiskDriveMenu: opens `drive` + "CHKDRIVE" for reading. `found`: the
/// drive answered, with or without that file.
ProbeResult DriveAnswers(Keltra& keltra);

/// Makes `directory` the current directory of its drive. `found`: the directory exists.
ProbeResult DirectoryExists(Keltra& keltra, std::string_view directory);

/// Opens `path` for reading. `found`: the file exists.
ProbeResult FileExists(Keltra& keltra, std::string_view path);

/// Switches to `mode`. `found`: the display has the mode (it is left in it).
ProbeResult GraphicsModeAvailable(Keltra& keltra, platform::DisplayMode mode);

}  // namespace keltra
