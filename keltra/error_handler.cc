#include "keltra/error_handler.h"

#include <array>
#include <string>

#include "kelsub/console_routines.h"
#include "keltra/number_text.h"
#include "keltra/steps.h"

namespace keltra {

namespace {

using kelsub::PressAnyKey;
using kelsub::TextScreen;
using Outcome = std::optional<Step>;

constexpr Outcome kGoOn = std::nullopt;

using kelsub::PrintAt;

/// One row of the table: when it matches, and what it does.
struct Row {
  bool probeOnly;  // answers a probe; skipped anywhere else
  bool (*matches)(const ProgramState& state, int code);
  Outcome (*act)(Keltra& keltra, int code, int location);
};

// The table, tested in order; the first row that matches decides.
constexpr std::array<Row, 14> kTable{{
    // 1: the graphics mode being tried is missing.
    {true, [](const ProgramState& s, int code) { return code == 5 && s.displayProbe; },
     [](Keltra& k, int, int) {
       k.state.modeTestFailed = true;
       return kGoOn;
     }},
    // 2
    {false, [](const ProgramState&, int code) { return code == 11; },
     [](Keltra& k, int, int) -> Outcome {
       k.console().beep();
       TextScreen(k.console());
       PrintAt(k.console(), 16, 21, " Division by Zero !");
       PressAnyKey(k.console());
       return kMainMenu;
     }},
    // 3
    {false, [](const ProgramState&, int code) { return code == 25; },
     [](Keltra& k, int, int) -> Outcome {
       k.console().beep();
       TextScreen(k.console());
       PrintAt(k.console(), 10, 10, " PRINTER trouble! .....");
       PressAnyKey(k.console());
       return kMainMenu;
     }},
    // 4
    {false, [](const ProgramState&, int code) { return code == 57; },
     [](Keltra& k, int, int) -> Outcome {
       k.console().clear();
       k.console().beep();
       PrintAt(k.console(), 16, 21, "Unformatted disk in selected drive!");
       PressAnyKey(k.console());
       return kDiskDriveMenu;
     }},
    // 5
    {false, [](const ProgramState&, int code) { return code == 64; },
     [](Keltra& k, int, int) -> Outcome {
       k.console().beep();
       return kLoadAreaQuestion;
     }},
    // 6: the drive probe found no such drive. Nothing stays open, so there is no channel to close.
    {false, [](const ProgramState& s, int code) { return code == 68 && s.driveProbe; },
     [](Keltra& k, int, int) -> Outcome {
       k.console().beep();
       PrintAt(k.console(), 16, 21, "Drive (" + k.state.drive + ") not found");
       PressAnyKey(k.console());
       return kDiskDriveMenu;
     }},
    // 7: the survey area's directory does not exist.
    {true,
     [](const ProgramState& s, int code) {
       return (code == 75 || code == 76) && s.directoryTest == DirectoryTest::kSurveyArea;
     },
     [](Keltra& k, int, int) {
       k.state.directoryTest = DirectoryTest::kNone;
       return kGoOn;
     }},
    // 8: the directory to load from exists (a check that tries to create it fails so). The
    // loading screen checks by changing to the directory, as the survey area's check does, and
    // creates nothing, so it never sets "LOD" and never comes here.
    {true,
     [](const ProgramState& s, int code) {
       return (code == 75 || code == 76) && s.directoryTest == DirectoryTest::kLoading;
     },
     [](Keltra& k, int, int) -> Outcome {
       k.state.directoryTest = DirectoryTest::kNone;
       return kLoadNumberQuestion;
     }},
    // 9
    {false, [](const ProgramState&, int code) { return code == 70; },
     [](Keltra& k, int, int) -> Outcome {
       k.console().clear();
       k.console().beep();
       PrintAt(k.console(), 10, 20, " DISK WRITE PROTECTED ?");
       PressAnyKey(k.console());
       return kMainMenu;
     }},
    // 10
    {false, [](const ProgramState&, int code) { return code == 71; },
     [](Keltra& k, int, int) -> Outcome {
       k.console().beep();
       PrintAt(k.console(), 16, 21,
               "Drive (" + k.state.drive + ") NOT READY, Door Open or No Disk in Drive!");
       PressAnyKey(k.console());
       return kDiskDriveMenu;
     }},
    // 11: the drive probe file need not exist.
    {true, [](const ProgramState& s, int code) { return code == 53 && s.driveProbe; },
     [](Keltra&, int, int) { return kGoOn; }},
    // 12: the file whose existence was tested is missing.
    {true, [](const ProgramState& s, int code) { return code == 53 && s.fileExistenceTest; },
     [](Keltra& k, int, int) {
       k.state.fileExistenceTest = false;
       return kGoOn;
     }},
    // 13
    {false, [](const ProgramState&, int code) { return code == 53; },
     [](Keltra& k, int, int) -> Outcome {
       k.console().beep();
       k.console().clear();
       PrintAt(k.console(), 10, 16, "File NOT FOUND ....");
       PressAnyKey(k.console());
       return kLoadNumberQuestion;
     }},
    // 14
    {false, [](const ProgramState&, int) { return true; },
     [](Keltra& k, int code, int location) -> Outcome {
       TextScreen(k.console());
       k.console().locate(1, 1);
       k.console().print("Can't do what you want. Error number = " +
                         kelsub::FormatNumber(static_cast<float>(code)) +
                         kelsub::FormatNumber(static_cast<float>(location)));
       PressAnyKey(k.console());
       return kMainMenu;
     }},
}};

}  // namespace

std::optional<Step> HandleError(Keltra& keltra, int code, int location, ErrorSite site) {
  for (const Row& row : kTable) {
    if (row.probeOnly && site != ErrorSite::kProbe) continue;
    if (row.matches(keltra.state, code)) return row.act(keltra, code, location);
  }
  return kMainMenu;  // not reached: the last row matches every code
}

Step ErrorHandler(Keltra& keltra, int code, int location) {
  // Away from a probe no row goes on with the next step, so there is always a screen.
  return HandleError(keltra, code, location, ErrorSite::kStep).value_or(kMainMenu);
}

ProbeResult DriveAnswers(Keltra& keltra) {
  ProgramState& state = keltra.state;
  state.driveProbe = true;
  ProbeResult result = Probe(keltra, [&] { keltra.files().probeFile(state.drive + "CHKDRIVE"); });
  // Emptied whatever the outcome, so that no later failure is read as this probe's.
  state.driveProbe = false;
  // The handler lets the probe go on only when the drive answered without the file.
  result.found = !result.resume;
  return result;
}

ProbeResult DirectoryExists(Keltra& keltra, std::string_view directory) {
  keltra.state.directoryTest = DirectoryTest::kSurveyArea;
  return Probe(keltra, [&] { keltra.files().changeDirectory(directory); });
}

ProbeResult FileExists(Keltra& keltra, std::string_view path) {
  keltra.state.fileExistenceTest = true;
  ProbeResult result = Probe(keltra, [&] { keltra.files().probeFile(path); });
  keltra.state.fileExistenceTest = false;  // the test is over, whatever it found
  return result;
}

ProbeResult GraphicsModeAvailable(Keltra& keltra, platform::DisplayMode mode) {
  keltra.state.modeTestFailed = false;
  return Probe(keltra, [&] { keltra.console().setMode(mode); });
}

}  // namespace keltra
