#include "keltra/error_handler.h"

#include <array>
#include <string>

#include "kelsub/console_routines.h"
#include "keltra/detail/number_text.h"
#include "keltra/steps.h"

namespace keltra {

namespace {

using kelsub::PressAnyKey;
using kelsub::TextScreen;
using Outcome = std::optional<Step>;

constexpr Outcome kGoOn = std::nullopt;

using kelsub::PrintAt;

/// The program keeps no line numbers: the generic message shows 0 where the failing line's would
/// stand.
constexpr float kNoLineNumber = 0;

/// One row of the table: when it matches, and what it does.
struct Row {
  std::optional<ProbeKind> probe;  // the probe whose answer this row is; none: any failure
  int code;                        // the failure's code; 0: any code
  int otherCode;                   // a second code the row takes as well; 0: none
  Outcome (*act)(Keltra& keltra, int code);
};

constexpr std::optional<ProbeKind> kAnywhere = std::nullopt;

bool Matches(const Row& row, int code, std::optional<ProbeKind> probe) {
  if (row.probe && row.probe != probe) return false;
  return row.code == 0 || code == row.code || (row.otherCode != 0 && code == row.otherCode);
}

// The table, tested in order; the first row that matches decides.
constexpr std::array<Row, 13> kTable{{
    // 1: the graphics mode being tried is missing.
    {ProbeKind::kGraphicsMode, 5, 0, [](Keltra&, int) { return kGoOn; }},
    // 2
    {kAnywhere, 11, 0,
     [](Keltra& k, int) -> Outcome {
       k.console().beep();
       TextScreen(k.console());
       PrintAt(k.console(), 16, 21, " Division by Zero !");
       PressAnyKey(k.console());
       return kMainMenu;
     }},
    // 3
    {kAnywhere, 25, 0,
     [](Keltra& k, int) -> Outcome {
       k.console().beep();
       TextScreen(k.console());
       PrintAt(k.console(), 10, 10, " PRINTER trouble! .....");
       PressAnyKey(k.console());
       return kMainMenu;
     }},
    // 4
    {kAnywhere, 57, 0,
     [](Keltra& k, int) -> Outcome {
       k.console().clear();
       k.console().beep();
       PrintAt(k.console(), 16, 21, "Unformatted disk in selected drive!");
       PressAnyKey(k.console());
       return kDiskDriveMenu;
     }},
    // 5
    {kAnywhere, 64, 0,
     [](Keltra& k, int) -> Outcome {
       k.console().beep();
       return kLoadAreaQuestion;
     }},
    // 6: the drive probe found no such drive. Nothing stays open, so there is no channel to close.
    {ProbeKind::kDrive, 68, 0,
     [](Keltra& k, int) -> Outcome {
       k.console().beep();
       PrintAt(k.console(), 16, 21, "Drive (" + k.state.drive + ") not found");
       PressAnyKey(k.console());
       return kDiskDriveMenu;
     }},
    // 7: the directory does not exist. The survey area's check and the loading's both change to
    // the directory and create nothing, so no check ever answers that a directory exists by
    // failing.
    {ProbeKind::kDirectory, 75, 76, [](Keltra&, int) { return kGoOn; }},
    // 8
    {kAnywhere, 70, 0,
     [](Keltra& k, int) -> Outcome {
       k.console().clear();
       k.console().beep();
       PrintAt(k.console(), 10, 20, " DISK WRITE PROTECTED ?");
       PressAnyKey(k.console());
       return kMainMenu;
     }},
    // 9
    {kAnywhere, 71, 0,
     [](Keltra& k, int) -> Outcome {
       k.console().beep();
       PrintAt(k.console(), 16, 21,
               "Drive (" + k.state.drive + ") NOT READY, Door Open or No Disk in Drive!");
       PressAnyKey(k.console());
       return kDiskDriveMenu;
     }},
    // 10: the drive probe file need not exist.
    {ProbeKind::kDrive, 53, 0, [](Keltra&, int) { return kGoOn; }},
    // 11: the file whose existence was tested is missing.
    {ProbeKind::kFile, 53, 0, [](Keltra&, int) { return kGoOn; }},
    // 12
    {kAnywhere, 53, 0,
     [](Keltra& k, int) -> Outcome {
       k.console().beep();
       k.console().clear();
       PrintAt(k.console(), 10, 16, "File NOT FOUND ....");
       PressAnyKey(k.console());
       return kLoadNumberQuestion;
     }},
    // 13
    {kAnywhere, 0, 0,
     [](Keltra& k, int code) -> Outcome {
       TextScreen(k.console());
       k.console().locate(1, 1);
       k.console().print("Can't do what you want. Error number = " +
                         keltra::FormatNumber(static_cast<float>(code)) +
                         keltra::FormatNumber(kNoLineNumber));
       PressAnyKey(k.console());
       return kMainMenu;
     }},
}};

}  // namespace

std::optional<Step> HandleError(Keltra& keltra, int code, std::optional<ProbeKind> probe) {
  for (const Row& row : kTable) {
    if (Matches(row, code, probe)) return row.act(keltra, code);
  }
  return kMainMenu;  // not reached: the last row matches every code
}

Step ErrorHandler(Keltra& keltra, int code) {
  // Away from a probe no row goes on with the next step, so there is always a screen.
  return HandleError(keltra, code, kAnywhere).value_or(kMainMenu);
}

ProbeResult DriveAnswers(Keltra& keltra) {
  ProbeResult result = Probe(keltra, ProbeKind::kDrive,
                             [&] { keltra.files().probeFile(keltra.state.drive + "CHKDRIVE"); });
  // The handler lets the probe go on only when the drive answered without the file.
  result.found = !result.resume;
  return result;
}

ProbeResult DirectoryExists(Keltra& keltra, std::string_view directory) {
  return Probe(keltra, ProbeKind::kDirectory, [&] { keltra.files().changeDirectory(directory); });
}

ProbeResult FileExists(Keltra& keltra, std::string_view path) {
  return Probe(keltra, ProbeKind::kFile, [&] { keltra.files().probeFile(path); });
}

ProbeResult GraphicsModeAvailable(Keltra& keltra, platform::DisplayMode mode) {
  return Probe(keltra, ProbeKind::kGraphicsMode, [&] { keltra.console().setMode(mode); });
}

}  // namespace keltra
