/*
 * Scripts key presses into a simulated text-screen machine, runs one menu step at a time and
 * checks what the user would see and where the program goes next. A step called directly handles
 * its keys and returns the following step, compared by name; `runFrom` instead keeps going from
 * step to step and reports the name of the one it ends in, which is the starting screen when no
 * keys are queued. Keys and lines must therefore be queued before the call. Screen, beep count,
 * drive directories and program state belong to the `KeltraRun`, so they carry over between calls
 * on the same run and start afresh with a new one.
 */
#include "keltra/steps.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

namespace fs = std::filesystem;

// The name is empty for the step that ends the program, which the quit tests rely on.
std::string Name(Step step) { return step.name; }

// --- DiskDriveMenu -------------------------------------------------------------------------

TEST(DiskDriveMenu, ShowsItsTextsAndTheCursorAtTheAnswer) {
  KeltraRun run;
  EXPECT_EQ(run.runFrom(kDiskDriveMenu), "DiskDriveMenu");
  auto& m = run.machine;
  EXPECT_EQ(m.text(23, 12, 55), " * If you DO NOT wish to save or retrieve press <Esc>. ");
  EXPECT_EQ(m.cell(23, 12).bg, 7);
  EXPECT_EQ(m.text(7, 32, 17), " DISK-DRIVE MENU ");
  EXPECT_EQ(m.text(10, 20, 34), " Please type letter of DISK DRIVE ");
  EXPECT_EQ(m.cell(10, 20).bg, 1);
  EXPECT_EQ(m.text(12, 21, 17), " (A, B, C, etc.) ");
  EXPECT_EQ(m.cell(12, 21).bg, 7);
  EXPECT_EQ(m.text(14, 20, 32), " to SAVE or RETRIEVE DATA from: ");
  EXPECT_TRUE(m.screen().cursorVisible());
  // The prompt on row 14 starts at column 20 and is 32 characters long, so the cursor waits right
  // behind it: 20 + 32 = 52.
  EXPECT_EQ(m.console().column(), 52);
}

TEST(DiskDriveMenu, EnterBeepsAndRedrawsEscLeavesWithoutADrive) {
  KeltraRun run;
  // A drive is set beforehand so that the two ways out differ: Enter must leave it alone, Esc must
  // clear it.
  run.state().drive = "C:";
  run.machine.keys("\r");
  EXPECT_EQ(Name(DiskDriveMenu(run.keltra)), "DiskDriveMenu");
  EXPECT_EQ(run.machine.beeps(), 1);
  EXPECT_EQ(run.state().drive, "C:");
  // Both keys are used up in one call: the 7 is refused with a beep inside the step, then Esc
  // leaves silently. The count runs on from the Enter above, hence 2.
  run.machine.keys("7\x1b");
  EXPECT_EQ(Name(DiskDriveMenu(run.keltra)), "MainMenu");
  EXPECT_EQ(run.machine.beeps(), 2);
  EXPECT_EQ(run.state().drive, "");
}

TEST(DiskDriveMenu, AGoodDriveGoesToTheMainMenuWithOrWithoutTheProbeFile) {
  for (bool probeFile : {false, true}) {
    KeltraRun run;
    // The outcome must not depend on this file, so the same checks run with it absent and present.
    if (probeFile) run.machine.writeHostFile(run.machine.driveDirectory('C') / "chkdrive", "x");
    run.machine.keys("c");
    EXPECT_EQ(Name(DiskDriveMenu(run.keltra)), "MainMenu");
    EXPECT_EQ(run.state().drive, "C:");
    EXPECT_EQ(run.machine.text(14, 52, 1), "C");
    EXPECT_EQ(run.machine.text(16, 20, 26), " Please wait ...          ");
    EXPECT_EQ(run.machine.beeps(), 0);
  }
}

TEST(DiskDriveMenu, FailingDrivesShowTheirMessageAndComeBack) {
  // `drawnOver` tells whether the typed letter is still on the prompt line when the message shows;
  // for the unformatted disk that cell is blank again.
  struct Case {
    char letter;
    const char* message;
    bool drawnOver;
  };
  const Case cases[] = {
      {'q', "Drive (Q:) not found", true},
      {'b', "Drive (B:) NOT READY, Door Open or No Disk in Drive!", true},
      {'a', "Unformatted disk in selected drive!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    KeltraRun run;
    // Each letter fails for its own reason: Q is not added at all, B is added without its host
    // directory, and A has a directory whose files cannot be reached.
    run.machine.addDrive('B', "floppy", /*create=*/false);
    run.machine.addDrive('A', "unformatted");
    run.machine.files().setFaultHook([&](platform::FileOperation, const fs::path& p) {
      // Matching the parent directory limits the fault to entries directly inside drive A; the
      // other drives keep working normally.
      if (p.parent_path() == run.machine.driveDirectory('A'))
        throw platform::MachineError(platform::errc::kDeviceIoError);
    });
    // The first key picks the drive, the space dismisses the message. Finding no keys left
    // afterwards proves that the step waited for the second one.
    run.machine.keys(std::string(1, c.letter)).keys(" ");
    EXPECT_EQ(Name(DiskDriveMenu(run.keltra)), "DiskDriveMenu");
    EXPECT_EQ(run.machine.keysLeft(), 0u);
    // Subtracting 32 turns a lower-case ASCII letter into its capital: 'q' is 113, and 81 is 'Q'.
    EXPECT_EQ(run.machine.text(14, 52, 1),
              c.drawnOver ? std::string(1, static_cast<char>(c.letter - 32)) : " ");
    std::string message = c.message;
    EXPECT_EQ(run.machine.text(16, 21, static_cast<int>(message.size())), message)
        << run.machine.dump();
    EXPECT_EQ(run.machine.text(25, 26, 27), " Press Any Key to Continue ");
    EXPECT_EQ(run.machine.beeps(), 1);
  }
}

// --- MainMenu ------------------------------------------------------------------------------

TEST(MainMenu, ShowsFourLinesWithTheirKeyWordsHighlighted) {
  KeltraRun run;
  // These values are set so that the checks at the end can show the menu resetting them; on a
  // fresh state they might pass without any reset.
  run.state().typedIn = run.state().loadedFromDisk = true;
  run.state().units = "FEET";
  EXPECT_EQ(run.runFrom(kMainMenu), "MainMenu");
  auto& m = run.machine;
  EXPECT_EQ(m.text(7, 34, 11), " MAIN MENU ");
  struct Line {
    int row;
    const char* text;
    int wordColumn, wordLength;
  };
  const Line lines[] = {{10, "1.  ENTER  SOUNDING FROM KEYBOARD. ", 29, 7},
                        {12, "2.  LOAD  SOUNDING FROM DATA DISK. ", 29, 6},
                        {14, "3.  RETURN  TO DISK-DRIVE MENU. ", 29, 8},
                        {16, "4.  QUIT.  ", 29, 7}};
  for (const Line& l : lines) {
    std::string text = l.text;
    EXPECT_EQ(m.text(l.row, 26, static_cast<int>(text.size())), text);
    // The highlight takes in one blank on either side of the word. For ENTER it covers columns 29
    // to 35, so 28 and 36 must have the plain background; the four checks pin both edges.
    EXPECT_EQ(m.cell(l.row, l.wordColumn - 1).bg, 1) << l.row;
    EXPECT_EQ(m.cell(l.row, l.wordColumn).bg, 7) << l.row;
    EXPECT_EQ(m.cell(l.row, l.wordColumn + l.wordLength - 1).bg, 7) << l.row;
    EXPECT_EQ(m.cell(l.row, l.wordColumn + l.wordLength).bg, 1) << l.row;
  }
  EXPECT_EQ(m.text(25, 26, 33), " Please Press Appropriate Number ");
  EXPECT_FALSE(m.screen().cursorVisible());
  EXPECT_FALSE(run.state().typedIn);
  EXPECT_FALSE(run.state().loadedFromDisk);
  EXPECT_EQ(run.state().units, "");
}

TEST(MainMenu, EachChoiceGoesToItsScreen) {
  struct Case {
    const char* keys;
    const char* drive;
    const char* next;
    int beeps;
  };
  // Without a drive, choice 1 skips the survey area question and goes straight to the units. In
  // the last case 0, 5, Enter, x and space are each refused with a beep before 3 is accepted,
  // which makes five.
  const Case cases[] = {
      {"1", "C:", "SurveyAreaQuestion", 0}, {"1", "", "UnitsQuestion", 0},
      {"2", "C:", "LoadAreaQuestion", 0},   {"3", "C:", "DiskDriveMenu", 0},
      {"4", "C:", "QuitConfirmation", 0},   {"05\rx 3", "C:", "DiskDriveMenu", 5},
  };
  for (const Case& c : cases) {
    KeltraRun run;
    run.state().drive = c.drive;
    run.machine.keys(c.keys);
    EXPECT_EQ(Name(MainMenu(run.keltra)), c.next) << c.keys;
    EXPECT_EQ(run.machine.beeps(), c.beeps) << c.keys;
  }
}

// --- SurveyAreaQuestion --------------------------------------------------------------------

struct SurveyArea : ::testing::Test {
  // Must stay declared before `drive`, whose initializer already uses it.
  KeltraRun run;
  fs::path drive = run.machine.driveDirectory('C');
  SurveyArea() {
    run.state().drive = "C:";
    // Set so that the first test can see the question clear it.
    run.keltra.loading.listingLoaded = true;
  }
  std::string ask() { return Name(SurveyAreaQuestion(run.keltra)); }
};

TEST_F(SurveyArea, ShowsTheQuestionAndItsNotes) {
  EXPECT_EQ(run.runFrom(kSurveyAreaQuestion), "SurveyAreaQuestion");
  auto& m = run.machine;
  EXPECT_EQ(m.text(10, 16, 36), "Type name of  SURVEY AREA  <ENTER>: ");
  EXPECT_EQ(m.cell(10, 29).bg, 7);
  EXPECT_EQ(m.cell(10, 41).bg, 7);
  EXPECT_EQ(m.cell(10, 42).bg, 1);
  EXPECT_EQ(m.console().column(), 52);
  EXPECT_EQ(m.text(13, 16, 27), "* If NO NAME press <ENTER>.");
  EXPECT_EQ(m.text(14, 16, 44), "* You may use SPACES in name of survey area.");
  EXPECT_EQ(m.text(15, 16, 24), "* Automatic Assignments:");
  EXPECT_EQ(m.text(16, 16, 49), "  Sounding Title = Survey Area + Sounding Number.");
  EXPECT_EQ(m.text(17, 16, 50), "  Directory name = First 8 Letters of Survey Name.");
  EXPECT_FALSE(run.keltra.loading.listingLoaded);
}

TEST_F(SurveyArea, MissingDirectoryIsCreatedOnYes) {
  // Only letters and digits count towards the directory name, in capitals and cut to eight: "Lake
  // Side 2" gives LAKESIDE2, then LAKESIDE. The survey area itself keeps its spaces and full
  // length.
  run.machine.line("Lake Side 2").keys("xy");
  EXPECT_EQ(ask(), "UnitsQuestion");
  EXPECT_EQ(run.state().surveyArea, "LAKE SIDE 2");
  EXPECT_EQ(run.state().directoryName, "LAKESIDE");
  // The directory name replaces the typed line, and the blanks check that nothing of the longer
  // original is left behind it.
  EXPECT_EQ(run.machine.text(10, 52, 28), "LAKESIDE" + std::string(20, ' '));
  EXPECT_EQ(run.machine.text(22, 16, 59),
            "Above directory not found, wish to create a new one ? (Y/N)");
  EXPECT_EQ(run.machine.beeps(), 2);  // not found, then the refused x
  EXPECT_TRUE(fs::is_directory(drive / "LAKESIDE"));
  // The current directory of the drive is not changed by the creation.
  EXPECT_EQ(run.machine.files().hostPath("C:X"), drive / "X");
}

TEST_F(SurveyArea, NoOrEscAsksAgainAndCreatesNothing) {
  // Both answers can share one run because a refusal creates nothing, so the second round finds
  // the directory missing again.
  for (const char* answer : {"n", "\x1b"}) {
    run.machine.line("Lake Side 2").keys(answer);
    EXPECT_EQ(ask(), "SurveyAreaQuestion");
    EXPECT_FALSE(fs::exists(drive / "LAKESIDE"));
  }
}

TEST_F(SurveyArea, AnExistingDirectoryInAnyCaseBecomesCurrentAndGoesOn) {
  fs::create_directories(drive / "NorthVal");
  run.machine.line("north valley survey");
  EXPECT_EQ(ask(), "UnitsQuestion");
  EXPECT_EQ(run.state().directoryName, "NORTHVAL");
  EXPECT_EQ(run.state().surveyArea, "NORTH VALLEY SURVEY");
  EXPECT_EQ(run.machine.text(22, 16, 35), "Please wait, checking directory ...");
  // A path without a leading backslash resolves against the drive's current directory, so this
  // shows that the directory was entered, under its spelling on the host.
  EXPECT_EQ(run.machine.files().hostPath("C:X"), drive / "NorthVal" / "X");
  EXPECT_EQ(run.machine.beeps(), 0);
}

TEST_F(SurveyArea, NamesWithoutLettersOrDigitsBeepAndAskAgain) {
  // A line of blanks is not an empty line: it is refused here, whereas plain Enter means no name
  // and moves on.
  for (const char* name : {"   ", "!?.-", "* *"}) {
    run.machine.line(name);
    EXPECT_EQ(ask(), "SurveyAreaQuestion") << name;
  }
  EXPECT_EQ(run.machine.beeps(), 3);
  EXPECT_EQ(run.state().directoryName, "");
}

TEST_F(SurveyArea, CharactersBeyondAsciiBeepAsTheyAreTyped) {
  run.machine.line("Z\u00fcrich 1").keys("n");
  EXPECT_EQ(ask(), "SurveyAreaQuestion");
  EXPECT_EQ(run.state().surveyArea, "ZRICH 1");
  EXPECT_EQ(run.state().directoryName, "ZRICH1");
  EXPECT_EQ(run.machine.beeps(), 2);  // the refused character, then the directory not found
  // A name of such characters alone leaves the line empty, each refusal heard as it is typed.
  run.machine.line("\u00fc\u00df\u00e9");
  EXPECT_EQ(ask(), "UnitsQuestion");
  // One beep for each of the three refused characters, on top of the earlier two. The line that
  // remains is empty and is accepted as no name, without a further beep.
  EXPECT_EQ(run.machine.beeps(), 5);
  EXPECT_EQ(run.state().directoryName, "");
}

TEST_F(SurveyArea, TheNameFileIsRefusedInAnyCaseButFilesIsAccepted) {
  // "F.I.L.E" shows that the check is made on the reduced directory name rather than on the typed
  // text. FILES passes because the whole name has to match.
  for (const char* name : {"file", "File", "F.I.L.E"}) {
    run.machine.line(name).keys(" ");
    EXPECT_EQ(ask(), "SurveyAreaQuestion") << name;
    EXPECT_EQ(run.machine.text(22, 16, 51), "Can't use the name FILE for Survey area !!         ");
    EXPECT_EQ(run.machine.text(25, 26, 27), " Press Any Key to Continue ");
  }
  EXPECT_EQ(run.machine.beeps(), 3);
  run.machine.line("files").keys("y");
  EXPECT_EQ(ask(), "UnitsQuestion");
  EXPECT_TRUE(fs::is_directory(drive / "FILES"));
}

TEST_F(SurveyArea, AnEmptyLineGoesToKeyboardEntryWithoutADirectory) {
  // Old values are put in place to show that an empty line clears both names instead of keeping
  // the previous area.
  run.state().surveyArea = "OLD";
  run.state().directoryName = "OLD";
  run.machine.line("");
  EXPECT_EQ(ask(), "UnitsQuestion");
  EXPECT_EQ(run.state().directoryName, "");
  EXPECT_EQ(run.state().surveyArea, "");
}

TEST_F(SurveyArea, AFailedCreationGoesToTheHandler) {
  run.machine.files().setFaultHook([](platform::FileOperation op, const fs::path&) {
    // Only the creation fails. The lookup before it still works, so the question appears and the y
    // is needed to reach the fault.
    if (op == platform::FileOperation::kMakeDirectory)
      throw platform::MachineError(platform::errc::kPermissionDenied);
  });
  run.machine.line("Lake").keys("y");
  // `runFrom` is used in place of `ask` to follow control into the error handler and see its
  // screen.
  EXPECT_EQ(run.runFrom(kSurveyAreaQuestion), "ErrorHandler");
  EXPECT_EQ(run.machine.text(10, 20, 23), " DISK WRITE PROTECTED ?") << run.machine.dump();
}

// --- QuitConfirmation ----------------------------------------------------------------------

TEST(QuitConfirmation, YEndsNOrEscGoBack) {
  struct Case {
    const char* keys;
    const char* next;
    int beeps;
  };
  // An empty `next` stands for the end of the program. In the last case Enter, 5 and q are refused
  // with a beep each, then the capital Y is taken like the small one.
  const Case cases[] = {
      {"y", "", 0}, {"n", "MainMenu", 0}, {"\x1b", "MainMenu", 0}, {"\r5qY", "", 3}};
  for (const Case& c : cases) {
    KeltraRun run;
    run.machine.keys(c.keys);
    EXPECT_EQ(Name(QuitConfirmation(run.keltra)), c.next) << c.keys;
    EXPECT_EQ(run.machine.beeps(), c.beeps) << c.keys;
    // On the way out the question's row must be blank again; when going back this is not checked.
    if (*c.next == 0) {
      EXPECT_EQ(run.machine.row(12), std::string(80, ' '));
    }
  }
  KeltraRun run;
  EXPECT_EQ(run.runFrom(kQuitConfirmation), "QuitConfirmation");
  EXPECT_EQ(run.machine.text(12, 18, 43), "Are you sure you want to QUIT ? (Y/N/<Esc>)");
  EXPECT_EQ(run.machine.cell(12, 18).bg, 7);
}

}  // namespace
}  // namespace keltra
