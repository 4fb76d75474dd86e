/*
 * Drives the two load questions, survey area and then sounding number, with the file list that
 * typing FILE opens, through scripted keys and real files in the host directory behind drive C. An
 * accepted area sets the directory name that the number question builds file names from; a
 * sounding that loads is plotted under a Y/N question, and a file that can't be read leaves the
 * sounding in memory as it was. A run ends where the script runs out, and runFrom gives the name
 * of the step waiting there, so many tests stop in the middle of a screen on purpose to read it.
 * The list stays in keltra.loading between runs of one KeltraRun.
 */
#include "keltra/load_screens.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kelsub/sounding_file.h"
#include "keltra/detail/number_text.h"
#include "keltra/detail/sounding_names.h"
#include "platform/devices.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "support/keltra_run.h"
#include "support/odd_files.h"

namespace keltra {
namespace {

namespace key = platform::key;

/// Drive C with the survey area NORTH VALLEY's directory.
class LoadTest : public ::testing::Test {
 protected:
  // NORTHVAL is what NORTH VALLEY becomes as a directory name: the space is dropped and the first
  // eight letters are kept.
  LoadTest() {
    run.state().drive = "C:";
    run.machine.files().makeDirectory("C:\\NORTHVAL");
  }
  std::filesystem::path area() { return run.machine.driveDirectory('C') / "NORTHVAL"; }
  void Put(const std::string& name, const std::string& contents) {
    platform::ScriptedMachine::writeHostFile(area() / name, contents);
  }
  // Point i has spacing i and resistivity 100 + i, so point 20 reads 20 and 120. Tests give their
  // files different point counts to tell from pointCount which one was loaded.
  void PutSounding(const std::string& name, const std::string& title, int points) {
    std::string text = title + "\r\nFEET\r\n";
    for (int i = 1; i <= points; ++i)
      text += keltra::FormatNumber(static_cast<float>(i)) + "  " +
              keltra::FormatNumber(static_cast<float>(100 + i)) + "\r\n";
    Put(name, text);
  }
  // Sets what an accepted answer to the area question leaves, so a test can begin at the number
  // question.
  void InArea() {
    run.state().surveyArea = "NORTH VALLEY";
    run.state().directoryName = "NORTHVAL";
  }
  std::string text(int row, int column, int length) {
    return run.machine.text(row, column, length);
  }

  KeltraRun run;
};

TEST_F(LoadTest, NoDriveChosen) {
  run.state().drive.clear();
  // With no key scripted the run stops at the message. The second run enters the step afresh,
  // shows the message again and leaves on the x.
  EXPECT_EQ(run.runFrom(kLoadAreaQuestion), "LoadAreaQuestion");
  EXPECT_EQ(text(10, 10, 49), " You did not select a Drive to load data from !!!");
  EXPECT_EQ(run.machine.beeps(), 1);
  run.machine.keys("x");
  EXPECT_EQ(run.runFrom(kLoadAreaQuestion), "DiskDriveMenu");
}

TEST_F(LoadTest, AreaQuestionLayoutAndAnExistingDirectory) {
  // Typed without <ENTER>, so the run stops inside the input line and the whole layout can be
  // read.
  run.machine.keys("North");
  EXPECT_EQ(run.runFrom(kLoadAreaQuestion), "LoadAreaQuestion");
  EXPECT_EQ(text(8, 32, 15), " LOAD FILE ... ");
  EXPECT_EQ(text(12, 16, 36), "Type name of  SURVEY AREA  <ENTER>: ");
  EXPECT_EQ(text(15, 16, 44), "* You may use SPACES in name of survey area.");
  EXPECT_EQ(text(17, 16, 38), "* To return to MAIN MENU press <ENTER>");
  // The prompt is 36 characters from column 16, so typing begins at column 52.
  EXPECT_EQ(text(12, 52, 5), "North");

  // As if another area's files had been listed. Choosing an area must drop the flag, or FILE would
  // show the old area's names.
  run.keltra.loading.listingLoaded = true;
  run.machine.line("North Valley");
  EXPECT_EQ(run.runFrom(kLoadAreaQuestion), "LoadNumberQuestion");
  EXPECT_EQ(run.state().surveyArea, "NORTH VALLEY");
  EXPECT_EQ(run.state().directoryName, "NORTHVAL");
  EXPECT_FALSE(run.keltra.loading.listingLoaded);
}

TEST_F(LoadTest, MissingDirectoryIsNotCreated) {
  run.machine.line("south ridge");
  EXPECT_EQ(run.runFrom(kLoadAreaQuestion), "LoadAreaQuestion");
  // The directory name looked for takes the place of the typed text, and the blanks after it wipe
  // what was longer.
  EXPECT_EQ(text(12, 52, 28), "SOUTHRID" + std::string(20, ' '));
  EXPECT_EQ(text(20, 16, 48), "Above directory not found !!                    ");
  EXPECT_EQ(run.machine.beeps(), 1);
  EXPECT_FALSE(std::filesystem::exists(run.machine.driveDirectory('C') / "SOUTHRID"));

  // A write-protected disk can still be loaded from: the check writes nothing.
  KeltraRun r;
  r.state().drive = "C:";
  r.machine.files().makeDirectory("C:\\NORTHVAL");
  // Fails both ways of changing the disk, so a check that created or wrote anything would not
  // reach the number question.
  r.machine.files().setFaultHook([](platform::FileOperation op, const std::filesystem::path&) {
    if (op == platform::FileOperation::kMakeDirectory || op == platform::FileOperation::kWrite)
      throw platform::MachineError(platform::errc::kPermissionDenied);
  });
  r.machine.line("NORTHVAL");
  EXPECT_EQ(r.runFrom(kLoadAreaQuestion), "LoadNumberQuestion");
}

TEST_F(LoadTest, AreaNamesThatAreRefused) {
  // Blanks and dashes alone give no directory name: the answer is a beep and the same question,
  // where the x is echoed.
  run.machine.line("  --").keys("x");
  EXPECT_EQ(run.runFrom(kLoadAreaQuestion), "LoadAreaQuestion");
  EXPECT_EQ(run.machine.beeps(), 1);
  EXPECT_EQ(text(12, 52, 1), "x");  // asked again

  KeltraRun r;
  r.state().drive = "C:";
  r.machine.line("file");
  EXPECT_EQ(r.runFrom(kLoadAreaQuestion), "LoadAreaQuestion");
  EXPECT_EQ(r.machine.text(20, 16, 51), "Can't use the name FILE for Survey area !!         ");

  KeltraRun e;
  e.state().drive = "C:";
  e.machine.line("");
  EXPECT_EQ(e.runFrom(kLoadAreaQuestion), "MainMenu");
}

TEST_F(LoadTest, NumberQuestionNeedsADirectory) {
  // The fixture has set a drive but no directory name, and that is enough to refuse.
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(text(10, 10, 61), " Can't LOAD, you did not select a Drive and/or a Directory !!");
  run.machine.keys("x");
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "MainMenu");
}

TEST_F(LoadTest, ByNumberAndKind) {
  InArea();
  PutSounding("NORT12B.DGT", "NORTH VALLEY 12B", 20);
  // The number is taken in either case. <ENTER> and x are no answers to the F/D question and beep
  // once each; d then picks the DGT file. Its name is NORT, the first four letters of the
  // directory, followed by 12B.
  run.machine.line("12b").key(key::kEnter).keys("xd");
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(run.machine.beeps(), 2);
  EXPECT_EQ(text(1, 15, 38), " Is this the sounding you want ? (Y/N)");
  EXPECT_TRUE(run.machine.screen().graphics());
  const keltra::Sounding& s = run.keltra.sounding;
  EXPECT_EQ(s.fileName, "NORT12B.DGT");
  EXPECT_EQ(keltra::KindText(s.kind), "DGT");
  EXPECT_EQ(s.title, "NORTH VALLEY 12B");
  EXPECT_EQ(run.state().units, "FEET");
  EXPECT_EQ(s.pointCount, 20);
  EXPECT_EQ(s.resistivityCount, 20);
  // A digitized file fills the digitized arrays and the plain ones alike, so both are checked at
  // the last point.
  EXPECT_EQ(s.digitizedSpacings[20], 20);
  EXPECT_EQ(s.spacings[20], 20);
  EXPECT_EQ(s.resistivities[20], 120);
  EXPECT_TRUE(run.state().loadedFromDisk);
  EXPECT_FALSE(run.state().typedIn);

  // Y goes on to the review, on the plot already showing.
  KeltraRun r;
  r.state().drive = "C:";
  r.state().directoryName = "NORTHVAL";
  r.machine.files().makeDirectory("C:\\NORTHVAL");
  platform::ScriptedMachine::writeHostFile(
      r.machine.driveDirectory('C') / "NORTHVAL" / "NORT12B.FLD",
      "T 12B\r\nMETERS\r\n 5  10\r\n 10  20\r\n");
  r.machine.line("12B").keys("F").keys("Y");
  EXPECT_EQ(r.runFrom(kLoadNumberQuestion), "CurveReview");
  EXPECT_EQ(r.machine.text(1, 24, 30), " CURVE LOOKS OK ? (Y/N/<Esc>) ");
  EXPECT_EQ(r.keltra.sounding.pointCount, 2);
}

TEST_F(LoadTest, NumberQuestionLayoutAndItsWaysOut) {
  InArea();
  // No file for sounding 7 exists here, and none is needed: Esc leaves at the F/D question, before
  // a file is opened.
  run.machine.line("7").key(key::kEsc);
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "MainMenu");

  KeltraRun r;
  r.state().drive = "C:";
  r.state().directoryName = "NORTHVAL";
  r.machine.line("7");
  EXPECT_EQ(r.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(r.machine.text(8, 32, 17), " LOAD FILE ..... ");
  EXPECT_EQ(r.machine.text(12, 16, 34), " Type Sounding  NUMBER  <ENTER>: 7");
  EXPECT_EQ(r.machine.text(15, 16, 30), "* To see file names type FILE.");
  EXPECT_EQ(r.machine.text(16, 16, 39), "* To return to MAIN MENU press <ENTER>.");
  EXPECT_EQ(r.machine.text(20, 10, 53), " Type of sounding:  FIELD or DIGITIZED ? (F/D/<Esc>) ");
}

TEST_F(LoadTest, MissingFileAndAnswerNGoBackToTheNumberQuestion) {
  InArea();
  // There is no key for the error message, so this run stops in the handler; the run on r has one
  // more key and returns to the number question.
  run.machine.line("9").keys("F");
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "ErrorHandler");
  EXPECT_EQ(text(10, 16, 19), "File NOT FOUND ....");
  KeltraRun r;
  r.state().drive = "C:";
  r.state().directoryName = "NORTHVAL";
  r.machine.files().makeDirectory("C:\\NORTHVAL");
  r.machine.line("9").keys("F").keys("x");
  EXPECT_EQ(r.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");

  // The file exists this time, so the N answers the question over the plot.
  PutSounding("NORT7.FLD", "NORTH VALLEY 7", 3);
  run.machine.line("7").keys("F").keys("N");
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(run.keltra.sounding.pointCount, 3);  // stays in memory until the next load
}

TEST_F(LoadTest, FilesThatAreNoSoundingAreNamedAndValuesBeyondTheAxesAreNotPlotted) {
  const std::string points = "FEET\r\n 5 10\r\n 10 20\r\n 20 30\r\n";
  struct Case {
    const char* what;
    std::string contents;
    bool refused;       // "can't be read as a sounding file", the sounding kept as it was
    const char* shown;  // else on the plot screen
  };
  // A float ends near 3.4E38: 1E39 is refused as unreadable, while 3E38 still loads and is turned
  // down by the plot instead.
  const Case cases[] = {
      {"ends inside a point", "T\r\nFEET\r\n 5 10\r\n 7\r\n", true, ""},
      {"no points", "T\r\nFEET\r\n", true, ""},
      // The number reader gives an infinity for these; a plot of one would compute its decade as
      // an integer out of range.
      {"a number beyond the real range",
       "T\r\nFEET\r\n 5 10\r\n 10 1" + std::string(399, '0') + "\r\n 20 30\r\n", true, ""},
      {"1E39", "T\r\nFEET\r\n 5 10\r\n 10 1E39\r\n 20 30\r\n", true, ""},
      {"-1E39", "T\r\nFEET\r\n 5 10\r\n 10 -1E39\r\n 20 30\r\n", true, ""},
      {"over 1 MB", "T\r\n" + points + std::string(platform::FileSystem::kMaxReadBytes, ' '), true,
       ""},
      {"a spacing near the top of the range", "T\r\nFEET\r\n 1E36 10\r\n 3E38 20\r\n", false,
       " VALUES TOO LARGE OR TOO SMALL TO PLOT THIS CURVE ! "},
      {"a resistivity near the bottom", "T\r\nFEET\r\n 5 1E-37\r\n 10 1E-38\r\n", false,
       " VALUES TOO LARGE OR TOO SMALL TO PLOT THIS CURVE ! "},
      {"a title far longer than a line", std::string(300, 'T') + "\r\n" + points, false,
       "TTTTTTTT"},
  };
  for (const Case& c : cases) {
    KeltraRun r;
    r.state().drive = "C:";
    r.state().directoryName = "NORTHVAL";
    r.machine.files().makeDirectory("C:\\NORTHVAL");
    platform::ScriptedMachine::writeHostFile(
        r.machine.driveDirectory('C') / "NORTHVAL" / "NORT5.FLD", c.contents);
    // A count that none of the files below would give, so finding 4 afterwards proves that the
    // refused file did not touch the sounding.
    r.keltra.sounding.pointCount = 4;
    r.machine.line("5").keys("F");
    const std::string waits = r.runFrom(kLoadNumberQuestion);
    EXPECT_EQ(waits, "LoadNumberQuestion") << c.what;
    // A refused file must not switch to graphics or mark the state as loaded. The checks after
    // this block are for files that did load.
    if (c.refused) {
      EXPECT_EQ(r.machine.text(10, 16, 45), "NORT5.FLD can't be read as a sounding file !!")
          << c.what;
      EXPECT_EQ(r.keltra.sounding.pointCount, 4) << c.what << ": the sounding is kept";
      EXPECT_FALSE(r.machine.screen().graphics()) << c.what;
      EXPECT_FALSE(r.state().loadedFromDisk) << c.what;
      continue;
    }
    EXPECT_TRUE(r.machine.screen().graphics()) << c.what;
    EXPECT_NE(r.machine.dump().find(c.shown), std::string::npos) << c.what << r.machine.dump();
    // The 300 letters of the long title must have been cut by the time the sounding is stored.
    EXPECT_LE(r.keltra.sounding.title.size(), keltra::kMaxTitleLength) << c.what;
  }
}

TEST_F(LoadTest, FileListFieldFilesFirstAndExitLast) {
  InArea();
  PutSounding("NORT7.FLD", "NORTH VALLEY 7", 3);
  PutSounding("NORT12B.DGT", "NORTH VALLEY 12B", 5);
  PutSounding("NORT12B.FLD", "NORTH VALLEY 12B", 4);
  Put("NORT12B.LYR", "not listed");
  // The list opens on its first name, so two steps right reach the third, NORT12B.DGT, which
  // <ENTER> loads.
  run.machine.line("file").key(key::kRight).key(key::kRight).key(key::kEnter);
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  const LoadingState& l = run.keltra.loading;
  // Entries count from 1, and EXIT is one of them: three soundings and EXIT make 4. The LYR file
  // is left out.
  EXPECT_EQ(l.entryCount, 4);
  EXPECT_EQ(l.fileList[1], "NORT12B.FLD");
  EXPECT_EQ(l.fileList[2], "NORT7.FLD");
  EXPECT_EQ(l.fileList[3], "NORT12B.DGT");
  EXPECT_EQ(l.fileList[4], "EXIT");
  EXPECT_EQ(keltra::KindText(run.keltra.sounding.kind), "DGT");
  EXPECT_EQ(run.keltra.sounding.soundingNumber, "12B");
  EXPECT_EQ(run.keltra.sounding.pointCount, 5);

  // The second FILE shows the same list (not read again) on the name chosen last.
  PutSounding("NORT8.FLD", "NORTH VALLEY 8", 3);
  // A line that begins with FILE opens the list too, whatever follows. NORT8.FLD, written just
  // before, must not appear in it.
  run.machine.line("FILE12");
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(text(1, 20, 40), " SELECT A FILE OR SELECT EXIT TO RETURN ");
  // Each name takes 13 columns, so the third starts at 1 + 2 x 13 = 27, the cell expected in the
  // highlight's colour below.
  EXPECT_EQ(text(3, 1, 52), "NORT12B.FLD  NORT7.FLD    NORT12B.DGT  EXIT         ");
  EXPECT_EQ(run.machine.cell(3, 27).bg, platform::kWhite);
  EXPECT_EQ(run.machine.cell(3, 1).bg, platform::kBlue);

  // EXIT leads back to the area question, not to the number question the list was opened from.
  run.machine.line("FILE").key(key::kEnd).key(key::kEnter);
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadAreaQuestion");
}

TEST_F(LoadTest, TheListShowsTheHighlightedFilesTitle) {
  // 12345 and 12346 both have the name NORT1234: the title says which sounding the file holds.
  InArea();
  PutSounding("NORT1234.FLD", "NORTH VALLEY 12345", 3);
  Put("NORT7.FLD", "NORTH VALLEY 7\r\nFEET\r\n 5\r\n");  // ends inside a point: no title
  run.machine.line("FILE");
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(run.machine.row(24), " NORTH VALLEY 12345" + std::string(61, ' '));
  // The highlight moves to a file that can't be read, and the row must go blank instead of keeping
  // the title of the name before.
  run.machine.line("FILE").key(key::kRight);
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(run.machine.row(24), std::string(80, ' ')) << "NORT7.FLD";
  run.machine.line("FILE").key(key::kEnd);
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(run.machine.row(24), std::string(80, ' ')) << "EXIT";
}

TEST_F(LoadTest, ListedNameWithoutTheAreaPrefixLoadsUnderItsWholeName) {
  InArea();
  PutSounding("AB.FLD", "OTHER ORIGIN", 3);
  run.machine.line("FILE").key(key::kEnter);
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(run.keltra.sounding.soundingNumber, "AB");
  EXPECT_EQ(run.keltra.sounding.title, "OTHER ORIGIN");
  EXPECT_EQ(text(1, 15, 38), " Is this the sounding you want ? (Y/N)");

  struct Case {
    const char* name;
    const char* directory;
    const char* number;
  };
  // A name that begins with the directory's first four letters loses them: NORT12B in NORTHVAL
  // gives 12B, and NORT alone gives an empty number. A shorter directory name is the prefix as a
  // whole, so ABX in AB gives X. Without the prefix the whole name is the number.
  const Case cases[] = {{"NORT12B.DGT", "NORTHVAL", "12B"},
                        {"NORT.FLD", "NORTHVAL", ""},
                        {"AB.FLD", "NORTHVAL", "AB"},
                        {"ABX.FLD", "AB", "X"},
                        {"XYZ7.FLD", "NORTHVAL", "XYZ7"}};
  for (const Case& c : cases)
    EXPECT_EQ(keltra::SoundingNumberOfFile(c.name, c.directory), c.number) << c.name;
}

TEST_F(LoadTest, ListingIsCutOffAtTheListsCapacity) {
  InArea();
  // 290 FLD and 20 DGT names make 310, but the list has room for 299 and EXIT, so 299 - 290 = 9
  // DGT names fit.
  for (int i = 1; i <= 290; ++i) Put("F" + std::to_string(i) + ".FLD", "T\r\nFEET\r\n");
  for (int i = 1; i <= 20; ++i) Put("D" + std::to_string(i) + ".DGT", "T\r\nFEET\r\n");
  run.machine.line("FILE");
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(text(12, 16, 48), " TOO MANY FILES: ONLY THE FIRST 299 ARE LISTED. ");
  const LoadingState& l = run.keltra.loading;
  EXPECT_EQ(l.entryCount, 300);
  EXPECT_EQ(l.fileList[300], "EXIT");
  // 9 of the DGT names found room: the first 9 in order, so the message is true.
  const char* const firstDgt[] = {"D1.DGT",  "D10.DGT", "D11.DGT", "D12.DGT", "D13.DGT",
                                  "D14.DGT", "D15.DGT", "D16.DGT", "D17.DGT"};
  // The names are in text order, where D10 comes before D2, and take places 291 to 299.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(l.fileList[291 + i], firstDgt[i]) << i;

  // More FLD names than the list holds: the first 299 of them in order, F031 and F071 included.
  KeltraRun r;
  r.state().drive = "C:";
  r.state().surveyArea = "NORTH VALLEY";
  r.state().directoryName = "NORTHVAL";
  // Written from the last name to the first, so the order of writing can't pass for a sorted list.
  // The names must be put in order before the cut, or some of the first 299 would be missing.
  for (int i = 320; i >= 1; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.FLD", i);
    platform::ScriptedMachine::writeHostFile(r.machine.driveDirectory('C') / "NORTHVAL" / name,
                                             "T");
  }
  r.machine.line("FILE");
  EXPECT_EQ(r.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  EXPECT_EQ(r.machine.text(12, 16, 48), " TOO MANY FILES: ONLY THE FIRST 299 ARE LISTED. ");
  const LoadingState& cut = r.keltra.loading;
  ASSERT_EQ(cut.entryCount, 300);
  for (int i = 1; i <= 299; ++i) {
    char name[16];
    // Three digits with leading zeros make text order and number order the same.
    std::snprintf(name, sizeof name, "F%03d.FLD", i);
    EXPECT_EQ(cut.fileList[static_cast<std::size_t>(i)], name);
  }
}

// What is not a regular file is not in the list, and typed by number it is refused at once as a
// file not found (a loop of links as a bad name: a beep and the survey area question). A FIFO
// would otherwise hold the program until something writes to it.
TEST_F(LoadTest, NamesThatAreNoRegularFileAreNotListedAndRefusedAtOnce) {
  using testing_support::OddKind;
  for (OddKind kind : testing_support::AllOddKinds()) {
    SCOPED_TRACE(testing_support::OddKindName(kind));
    KeltraRun r;
    r.state().drive = "C:";
    r.state().surveyArea = "ODD";
    r.state().directoryName = "ODD";
    const std::filesystem::path dir = r.machine.driveDirectory('C') / "ODD";
    platform::ScriptedMachine::writeHostFile(dir / "ODD1.FLD", "ONE\r\nFEET\r\n 1  10\r\n");
    // ODD is shorter than four letters, so the whole of it is the prefix: number F and kind F ask
    // for exactly ODDF.FLD.
    testing_support::MakeOddEntry(dir / "ODDF.FLD", kind);
    std::vector<std::filesystem::path> fifos;
    // Opening a FIFO to read waits for a writer, so its path is handed to FinishesWithin along
    // with the work.
    if (kind == OddKind::kFifo) fifos.push_back(dir / "ODDF.FLD");

    std::string typed;
    std::string listed;
    // The time limit turns a load that hangs into a failed test. Both runs happen inside it, and
    // their results are looked at only once they have finished.
    ASSERT_TRUE(testing_support::FinishesWithin(
        std::chrono::seconds(5),
        [&] {
          r.machine.line("F").keys("F");
          typed = r.runFrom(kLoadNumberQuestion);
          // Makes the FILE below read the directory for this kind of entry.
          r.keltra.loading.listingLoaded = false;
          r.machine.line("FILE");
          listed = r.runFrom(kLoadNumberQuestion);
        },
        fifos))
        << "the load waited on the entry";
    // A loop of links counts as a bad name and resumes at the area question. The other kinds stop
    // at the file-not-found message, for which no key is scripted.
    if (kind == OddKind::kLinkLoop) {
      EXPECT_EQ(typed, "LoadAreaQuestion");
    } else {
      EXPECT_EQ(typed, "ErrorHandler");
    }
    EXPECT_EQ(listed, "LoadNumberQuestion");
    const LoadingState& l = r.keltra.loading;
    // ODD1.FLD, the regular neighbour, and EXIT; the odd entry is not counted.
    EXPECT_EQ(l.entryCount, 2);
    EXPECT_EQ(l.fileList[1], "ODD1.FLD");
    EXPECT_EQ(l.fileList[2], "EXIT");
  }
  // The message of a file not found, as the typed number shows it.
  KeltraRun r;
  r.state().drive = "C:";
  r.state().directoryName = "ODD";
  testing_support::MakeOddEntry(r.machine.driveDirectory('C') / "ODD" / "ODDF.FLD",
                                OddKind::kSocket);
  r.machine.line("F").keys("F");
  EXPECT_EQ(r.runFrom(kLoadNumberQuestion), "ErrorHandler");
  EXPECT_EQ(r.machine.text(10, 16, 19), "File NOT FOUND ....");
}

// Every PC name is listed and loads; spellings that differ only in case are listed once, and the
// listed name loads the file spelled in capitals.
TEST_F(LoadTest, PcNamesAndCaseTwinsAreListedOnceAndLoad) {
  InArea();
  PutSounding("ODD_1.FLD", "UNDERSCORE", 3);
  // These two differ in case alone, and their titles and point counts, 4 and 5, show which of them
  // a load has read.
  PutSounding("xtdup.fld", "SMALL LETTERS", 4);
  PutSounding("XTDUP.FLD", "CAPITALS", 5);
  PutSounding("$(A)~B.DGT", "PUNCTUATION", 6);
  run.machine.line("file").key(key::kEnter);  // the first: ODD_1.FLD
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  const LoadingState& l = run.keltra.loading;
  // Four files were written, but the case twins share one entry: three names and EXIT.
  ASSERT_EQ(l.entryCount, 4);
  EXPECT_EQ(l.fileList[1], "ODD_1.FLD");
  EXPECT_EQ(l.fileList[2], "XTDUP.FLD");
  EXPECT_EQ(l.fileList[3], "$(A)~B.DGT");
  EXPECT_EQ(run.keltra.sounding.title, "UNDERSCORE");
  EXPECT_EQ(run.keltra.sounding.pointCount, 3);

  // The picker opens on the name chosen last: Down goes on to the next.
  struct Case {
    const char* title;
    int points;
  };
  // Each round relies on the choice of the one before: Down goes from ODD_1.FLD to XTDUP.FLD, and
  // in the next round on to $(A)~B.DGT.
  for (const Case& c : {Case{"CAPITALS", 5}, Case{"PUNCTUATION", 6}}) {
    run.machine.line("FILE").key(key::kDown).key(key::kEnter);
    EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
    EXPECT_EQ(run.keltra.sounding.title, c.title);
    EXPECT_EQ(run.keltra.sounding.pointCount, c.points);
    EXPECT_EQ(text(1, 15, 38), " Is this the sounding you want ? (Y/N)");
  }
}

}  // namespace
}  // namespace keltra
