#include "mordax/mordax.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kelsub/sounding_file.h"
#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/scripted/scripted_machine.h"
#include "support/odd_files.h"

namespace mordax {
namespace {

namespace fs = std::filesystem;
using platform::key::kDown;
using platform::key::kEnd;
using platform::key::kEsc;

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A machine with drive C holding the data directory NORTH, and LYR files written by KELTRA's
// own writer.
struct MordaxRun {
  platform::ScriptedMachine m;

  MordaxRun() { fs::create_directories(m.driveDirectory('C') / "NORTH"); }

  void Model(const std::string& name, std::vector<float> depths, std::vector<float> rhos,
             const std::string& title = "NORTH VALLEY 1", const std::string& unit = "METERS") {
    keltra::LayeredModel model;
    model.layerCount = static_cast<std::int16_t>(depths.size());
    for (std::size_t i = 0; i < depths.size(); ++i) {
      model.layerDepths[i + 1] = depths[i];
      model.layerResistivities[i + 1] = rhos[i];
    }
    kelsub::WriteLayeredModelFile(m.files(), "C:\\NORTH\\" + name, title, unit, model);
  }
  void RawFile(const std::string& name, const std::string& contents) {
    m.writeHostFile(m.driveDirectory('C') / "NORTH" / name, contents);
  }
  void ContourFile(const std::string& contents) {
    m.writeHostFile(m.driveDirectory('C') / "contval.dat", contents);
  }
  // Printer answer, the preset message when there is no contour file, drive C, the first
  // sub-directory.
  platform::ScriptedMachine& Start(const char* printer = "N", bool presets = true) {
    m.keys(printer);
    if (presets) m.keys(" ");
    m.keys("C\r");
    return m;
  }
  // Runs until the script ends; false when it ran out of keys (the screen is then as left).
  bool RunToEnd(int* code = nullptr) {
    try {
      int result = Run(m.machine());
      if (code) *code = result;
      return true;
    } catch (const platform::ScriptExhausted&) {
      return false;
    }
  }
  bool Highlighted(int row, int column) const {
    return m.cell(row, column).fg == platform::kBlack && m.cell(row, column).bg == platform::kWhite;
  }
  bool Shows(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (m.row(r).find(text) != std::string::npos) return true;
    return false;
  }
};

TEST(Mordax, WholeRunOverSortedFilesKeepsTheHighlightOnTheFileJustProcessed) {
  MordaxRun run;
  for (const char* name : {"NORT2.LYR", "NORT10.LYR", "NORT1.LYR"})
    run.Model(name, {2, 10, 99999}, {10, 100, 1000});
  run.Start().key(kDown).keys("\r");  // NORT10.LYR, second in the list
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(run.m.row(1).substr(0, 18), "    NORTH VALLEY 1");
  EXPECT_EQ(Trimmed(run.m.row(3)), "    DEPTH IN    CONTOUR");
  EXPECT_EQ(Trimmed(run.m.row(4)), "     METERS      VALUE");
  EXPECT_EQ(Trimmed(run.m.row(6)), "       1.2        15.0");
  EXPECT_EQ(Trimmed(run.m.row(17)), "      22.4      1000.0");
  EXPECT_EQ(Trimmed(run.m.row(18)), "");
  EXPECT_FALSE(run.Shows("LAST DEPTH"));  // the screen does not show it
  EXPECT_NE(run.m.row(25).find(" Press Any Key to Continue "), std::string::npos);

  MordaxRun again;
  for (const char* name : {"NORT2.LYR", "NORT10.LYR", "NORT1.LYR"})
    again.Model(name, {2, 10, 99999}, {10, 100, 1000});
  again.Start().key(kDown).keys("\r").keys(" ");
  ASSERT_FALSE(again.RunToEnd());
  // Digits are characters: NORT10 before NORT2; the list comes back without a new scan.
  EXPECT_EQ(again.m.text(3, 1, 9), "NORT1.LYR");
  EXPECT_EQ(again.m.text(3, 14, 10), "NORT10.LYR");
  EXPECT_EQ(again.m.text(3, 27, 9), "NORT2.LYR");
  EXPECT_EQ(again.m.text(3, 40, 12), "CHANGE DRIVE");
  EXPECT_EQ(again.m.text(3, 53, 4), "DONE");
  EXPECT_TRUE(again.Highlighted(3, 14));
  EXPECT_FALSE(again.Highlighted(3, 1));

  MordaxRun done;
  done.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000});
  done.Start().keys("\r ").key(kEnd).keys("\r");
  int code = -1;
  ASSERT_TRUE(done.RunToEnd(&code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(done.m.keysLeft(), 0u);
  EXPECT_EQ(done.m.printer().lines().size(), 0u);
  EXPECT_EQ(Trimmed(done.m.row(1)), "");  // "DONE" leaves a cleared text screen
  EXPECT_EQ(done.m.cell(1, 1).bg, platform::kBlue);
}

TEST(Mordax, WrongPrinterAnswerBeepsAndWaitsAHundredSeconds) {
  MordaxRun run;
  run.m.keys("X");
  run.m.key(platform::key::kEsc);
  run.Start("Y").key(kEnd).keys("\r");
  int code = -1;
  ASSERT_TRUE(run.RunToEnd(&code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(run.m.beeps(), 2);
  EXPECT_GE(run.m.clock().slept(), 200.0);
  EXPECT_LT(run.m.clock().slept(), 201.0);
}

TEST(Mordax, PrinterQuestionScreen) {
  MordaxRun run;
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(run.m.text(12, 28, 23), " PRINTER OUTPUT? (Y/N) ");
  EXPECT_TRUE(run.Highlighted(12, 28));
}

TEST(Mordax, DriveQuestionAndAMissingDrive) {
  MordaxRun run;
  run.m.keys("N ");
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(run.m.text(10, 10, 42), "type letter of DISK DRIVE  (A,B,C...etc)  ");
  EXPECT_TRUE(run.Highlighted(10, 36));
  EXPECT_FALSE(run.Highlighted(10, 35));

  MordaxRun missing;
  missing.m.keys("N ").keys("q");
  ASSERT_FALSE(missing.RunToEnd());
  EXPECT_EQ(missing.m.text(10, 51, 2), " Q");
  EXPECT_EQ(missing.m.text(15, 32, 17), "DRIVE Q not found");
  EXPECT_TRUE(missing.Highlighted(15, 32));
  EXPECT_EQ(missing.m.beeps(), 1);

  // A key brings the drive question back; Esc and Enter name no drive and only beep.
  MordaxRun again;
  again.m.keys("N Q ").key(platform::key::kEsc).keys("\rC\r").key(kEnd).keys("\r");
  int code = -1;
  ASSERT_TRUE(again.RunToEnd(&code));
  EXPECT_EQ(code, 0);
  EXPECT_EQ(again.m.beeps(), 3);
}

// Keys that can change the machine as they are delivered, like a diskette put in the drive.
class ActingKeyboard : public platform::Keyboard {
 public:
  void push(std::string key, std::function<void()> action = {}) {
    keys_.push_back({std::move(key), std::move(action)});
  }
  std::string poll() override {
    if (keys_.empty()) throw platform::ScriptExhausted("ActingKeyboard");
    auto [key, action] = std::move(keys_.front());
    keys_.pop_front();
    if (action) action();
    return key;
  }
  std::string wait() override { return poll(); }

 private:
  std::deque<std::pair<std::string, std::function<void()>>> keys_;
};

TEST(Mordax, DriveNotReadyPromptsUntilROrS) {
  MordaxRun run;
  run.m.addDrive('A', "floppy", false);
  run.m.keys("N Ax");
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(run.m.text(16, 21, 38), "    DRIVE A not ready or door open    ");
  EXPECT_EQ(run.m.text(17, 18, 45), "press R to retry or S to select another drive");
  EXPECT_TRUE(run.Highlighted(17, 18));
  EXPECT_EQ(run.m.beeps(), 1);

  // S goes back to the drive question.
  MordaxRun other;
  other.m.addDrive('A', "floppy", false);
  other.m.keys("N As");
  ASSERT_FALSE(other.RunToEnd());
  EXPECT_EQ(other.m.text(10, 10, 26), "type letter of DISK DRIVE ");
  EXPECT_EQ(Trimmed(other.m.row(16)), "");
}

TEST(Mordax, DriveNotReadyRetriedOnceTheDiskIsIn) {
  platform::ScriptedMachine m;
  fs::path floppy = m.addDrive('A', "floppy", false);
  platform::Screen screen;
  ActingKeyboard keyboard;
  platform::RecordingPresenter presenter;
  platform::Console console(screen, keyboard, presenter);
  platform::Machine machine{console, m.files(), m.printer(), m.clock(), m.shell()};
  for (const char* k : {"N", " ", "A", "r"}) keyboard.push(k);  // R while the drive is empty
  keyboard.push("R", [&] { fs::create_directories(floppy / "SOUTH"); });
  EXPECT_THROW(mordax::Run(machine), platform::ScriptExhausted);
  EXPECT_EQ(screen.text(3, 1, 5), "SOUTH");
  EXPECT_EQ(screen.text(3, 14, 12), "CHANGE DRIVE");
  EXPECT_EQ(presenter.beeps(), 2);
}

TEST(Mordax, DirectoryPickerListsOnlyDirectories) {
  MordaxRun run;
  run.m.writeHostFile(run.m.driveDirectory('C') / "NOTES.TXT", "x");
  run.m.keys("N C");
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(run.m.text(1, 20, 40), " SELECT A FILE OR SELECT EXIT TO RETURN ");
  EXPECT_EQ(run.m.text(3, 1, 5), "NORTH");
  EXPECT_EQ(run.m.text(3, 14, 12), "CHANGE DRIVE");
  EXPECT_FALSE(run.Shows("NOTES"));

  // CHANGE DRIVE in the directory list asks for the drive again.
  MordaxRun change;
  change.m.keys("N C").key(kDown).keys("\r");
  ASSERT_FALSE(change.RunToEnd());
  EXPECT_EQ(change.m.text(10, 10, 26), "type letter of DISK DRIVE ");
}

// A drive without any survey area is no trap: its list offers DONE after CHANGE DRIVE, and Esc in
// either list ends the run as DONE does (status 0), even where a survey area is named DONE.
TEST(Mordax, DoneAndEscLeaveTheDirectoryAndSoundingLists) {
  struct Case {
    bool noArea;
    std::vector<std::string> keys;  // after the printer answer, the preset message and drive C
  };
  const Case cases[] = {
      {true, {kDown, "\r"}},  // DONE, below CHANGE DRIVE
      {true, {kEsc}},
      {false, {kEsc}},        // Esc in the directory list
      {false, {"\r", kEsc}},  // the area DONE chosen, then Esc in its sounding list
  };
  for (const Case& test : cases) {
    MordaxRun run;
    if (test.noArea)
      fs::remove_all(run.m.driveDirectory('C') / "NORTH");
    else
      fs::create_directories(run.m.driveDirectory('C') / "DONE");
    run.m.keys("N C");
    for (const std::string& key : test.keys) run.m.key(key);
    int code = -1;
    ASSERT_TRUE(run.RunToEnd(&code)) << run.m.dump();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.m.keysLeft(), 0u);
    EXPECT_EQ(run.m.beeps(), 0);
  }
  MordaxRun shown;
  fs::create_directories(shown.m.driveDirectory('C') / "DONE");
  shown.m.keys("N C");
  ASSERT_FALSE(shown.RunToEnd());
  EXPECT_EQ(shown.m.text(3, 1, 4), "DONE");  // the survey area
  EXPECT_EQ(shown.m.text(3, 27, 12), "CHANGE DRIVE");
  EXPECT_EQ(shown.m.text(3, 40, 4), "DONE");
}

TEST(Mordax, ChangeDriveRescansWithTheHighlightOnTheFirstEntry) {
  MordaxRun run;
  run.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000});
  run.Model("NORT2.LYR", {2, 10, 99999}, {10, 100, 1000});
  fs::path added = run.m.driveDirectory('C') / "NORTH" / "NORT0.LYR";
  run.Start().key(kDown).keys("\r ");  // NORT2.LYR processed: the highlight stays on it
  run.m.key(kDown).keys("\r");         // CHANGE DRIVE
  run.m.keys("C\r");
  int checks = 0;  // a file turns up before the second drive check
  run.m.files().setFaultHook([&](platform::FileOperation op, const fs::path&) {
    if (op == platform::FileOperation::kChangeDirectory && ++checks == 2)
      platform::ScriptedMachine::writeHostFile(added, "");
  });
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(run.m.text(3, 1, 9), "NORT0.LYR");
  EXPECT_EQ(run.m.text(3, 14, 9), "NORT1.LYR");
  EXPECT_TRUE(run.Highlighted(3, 1));
  EXPECT_FALSE(run.Highlighted(3, 27));
}

TEST(Mordax, EmptyDirectoryShowsTheTwoClosingEntries) {
  MordaxRun run;
  run.Start();
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(run.m.text(3, 1, 12), "CHANGE DRIVE");
  EXPECT_EQ(run.m.text(3, 14, 4), "DONE");
  EXPECT_TRUE(run.Highlighted(3, 1));
}

TEST(Mordax, NineteenResultsFillTheLeftColumnAndStartTheRight) {
  MordaxRun run;
  std::string values;
  for (int v = 20; v <= 920; v += 50) values += std::to_string(v) + "\r\n";  // 19 values
  run.ContourFile(values);
  run.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000}, "SOUTH RIDGE 7", "FEET");
  run.Start("N", false).keys("\r");
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(Trimmed(run.m.row(1)), "    SOUTH RIDGE 7");
  EXPECT_EQ(Trimmed(run.m.row(2)), "");
  EXPECT_EQ(run.m.text(3, 1, 23), "    DEPTH IN    CONTOUR");
  EXPECT_EQ(run.m.text(4, 1, 22), "     FEET      VALUE  ");
  EXPECT_EQ(run.m.text(3, 40, 23), "    DEPTH IN    CONTOUR");
  EXPECT_EQ(run.m.text(4, 40, 20), "     FEET      VALUE");
  EXPECT_EQ(Trimmed(run.m.row(5)), "");
  // Rows 1 to 18 on screen rows 6 to 23, the 19th at row 6, column 40.
  EXPECT_EQ(run.m.text(6, 1, 22), "       1.5        20.0");
  EXPECT_EQ(run.m.text(23, 1, 22), "      20.3       870.0");
  EXPECT_EQ(run.m.text(6, 40, 22), "      21.1       920.0");
  EXPECT_EQ(Trimmed(run.m.text(7, 40, 41)), "");
  EXPECT_EQ(Trimmed(run.m.row(24)), "");
}

TEST(Mordax, MoreThanThirtySixResultsGoOnAFurtherScreen) {
  auto setUp = [](MordaxRun& run) {
    std::string values;
    for (int v = 11; v <= 45; ++v) values += std::to_string(v) + " ";  // 35 values
    run.ContourFile(values);
    // Down from 44 (45 is the curve's first point) to 11, and up again from 11 to 45: 69 results.
    run.Model("NORT1.LYR", {2, 10, 99999}, {45, 10, 50});
    run.Start("N", false).keys("\r");
  };
  MordaxRun first;
  setUp(first);
  ASSERT_FALSE(first.RunToEnd());
  EXPECT_EQ(first.m.text(6, 1, 22), "       0.9        44.0");
  EXPECT_EQ(first.m.text(23, 1, 22), "       1.5        27.0");   // the 18th
  EXPECT_EQ(first.m.text(6, 40, 22), "       1.6        26.0");   // the 19th
  EXPECT_EQ(first.m.text(23, 40, 22), "       5.4        12.0");  // the 36th
  EXPECT_EQ(Trimmed(first.m.row(24)), "");

  MordaxRun second;
  setUp(second);
  second.m.keys(" ");
  ASSERT_FALSE(second.RunToEnd());
  // The second screen: results 37 to 69 in the same layout.
  EXPECT_EQ(second.m.text(3, 1, 23), "    DEPTH IN    CONTOUR");
  EXPECT_EQ(second.m.text(3, 40, 23), "    DEPTH IN    CONTOUR");
  EXPECT_EQ(second.m.text(6, 1, 22), "       5.8        13.0");    // the 37th
  EXPECT_EQ(second.m.text(20, 40, 22), "      20.1        45.0");  // the 69th and last
  EXPECT_EQ(Trimmed(second.m.text(21, 40, 22)), "");
}

TEST(Mordax, MoreThanAHundredDepthsAreCutWithANote) {
  auto setUp = [](MordaxRun& run) {
    // 45 layers swinging between 0.5 and 9000: every preset on every segment.
    std::vector<float> depths, rhos;
    for (int i = 1; i <= 45; ++i) {
      depths.push_back(i == 45 ? 99999.0f : static_cast<float>(i));
      rhos.push_back(i % 2 ? 0.5f : 9000.0f);
    }
    run.Model("NORT1.LYR", depths, rhos);
    run.Start("Y").keys("\r");
  };
  MordaxRun first;
  setUp(first);
  ASSERT_FALSE(first.RunToEnd());
  EXPECT_EQ(Trimmed(first.m.row(24)), "");
  // The third screen holds results 73 to 100, then the note.
  MordaxRun last;
  setUp(last);
  last.m.keys("  ");
  ASSERT_FALSE(last.RunToEnd());
  EXPECT_NE(Trimmed(last.m.text(15, 40, 22)), "");  // the 100th: 28th on the screen
  EXPECT_EQ(Trimmed(last.m.text(16, 40, 22)), "");
  EXPECT_EQ(last.m.text(24, 21, 38), " ONLY THE FIRST 100 DEPTHS ARE LISTED ");
  const auto& lines = last.m.printer().lines();
  ASSERT_EQ(lines.size(), 9u + 100u + 3u);
  EXPECT_EQ(lines[109], " ONLY THE FIRST 100 DEPTHS ARE LISTED ");
  EXPECT_EQ(lines[111].substr(0, 16), "   LAST DEPTH = ");
}

TEST(Mordax, PrinterOutputHasBothLastDepthLines) {
  MordaxRun run;
  run.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000});
  run.Model("NORT2.LYR", {2, 10, 99999}, {40, 40, 40}, "FLAT 2");
  run.Start("Y").keys("\r ").key(kDown).keys("\r ").key(kEnd).keys("\r");
  int code = -1;
  ASSERT_TRUE(run.RunToEnd(&code));
  std::vector<std::string> expected = {
      "", "   LAST DEPTH =    22.4", "", "", "    NORTH VALLEY 1", "", "    DEPTH IN    CONTOUR",
      "     METERS      VALUE", "", "       1.2        15.0", "       1.5        20.0",
      "       1.9        30.0", "       2.6        45.0", "       3.5        70.0",
      "       4.5       100.0", "       5.9       150.0", "       7.3       200.0",
      "       9.6       300.0", "      12.8       450.0", "      17.4       700.0",
      "      22.4      1000.0", "", "   LAST DEPTH =    22.4",
      // A model that crosses no value: headers, no rows, and both last-depth lines.
      "", "   LAST DEPTH =    22.4", "", "", "    FLAT 2", "", "    DEPTH IN    CONTOUR",
      "     METERS      VALUE", "", "", "   LAST DEPTH =    22.4"};
  EXPECT_EQ(run.m.printer().lines(), expected);
}

TEST(Mordax, TableRoundsHalvesAwayFromZero) {
  // The value 10 is the geometric mean of 5 and 20: it is crossed exactly at both boundaries,
  // depths 12.25 and 30.25, which print as 12.3 and 30.3.
  const std::vector<std::string> rows = {"       9.7         7.0", "      12.3        10.0",
                                         "      16.0        15.0", "      19.3        20.0",
                                         "      23.2        15.0", "      30.3        10.0",
                                         "      38.2         7.0"};
  MordaxRun run;
  run.Model("NORT1.LYR", {12.25f, 30.25f, 99999}, {5, 20, 5});
  run.Start("Y").keys("\r");
  ASSERT_FALSE(run.RunToEnd());
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(Trimmed(run.m.row(6 + static_cast<int>(i))), rows[i]) << "row " << 6 + i;
  EXPECT_EQ(Trimmed(run.m.row(6 + static_cast<int>(rows.size()))), "");
  const auto& printed = run.m.printer().lines();
  ASSERT_GE(printed.size(), 9 + rows.size());
  EXPECT_EQ(std::vector<std::string>(printed.begin() + 9, printed.begin() + 9 + rows.size()), rows);
}

// Fails its first `failures` lines with out of paper, then prints.
class JammedPrinter : public platform::Printer {
 public:
  explicit JammedPrinter(int failures) : failures_(failures) {}
  void printLine(std::string_view line) override {
    if (failures_ > 0) {
      --failures_;
      throw platform::MachineError(platform::errc::kOutOfPaper);
    }
    lines.emplace_back(line);
  }
  void printScreen(const platform::Screen&) override {}
  std::vector<std::string> lines;

 private:
  int failures_;
};

TEST(Mordax, PrinterFailureIsFixedAndTheLineTriedAgain) {
  auto runWith = [](const char* keysAfterFile, JammedPrinter& printer, MordaxRun& run) {
    platform::Machine machine{run.m.console(), run.m.files(), printer, run.m.clock(),
                              run.m.shell()};
    run.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000});
    run.Start("Y").keys("\r").keys(keysAfterFile);
    try {
      return mordax::Run(machine);
    } catch (const platform::ScriptExhausted&) {
      return -1;
    }
  };
  {
    MordaxRun run;
    JammedPrinter printer(2);
    EXPECT_EQ(runWith("", printer, run), -1);
    EXPECT_EQ(run.m.text(12, 20, 39), " PRINTER OFF, OFFLINE OR OUT OF PAPER. ");
    EXPECT_EQ(run.m.text(14, 34, 12), " PLEASE FIX ");
    EXPECT_NE(run.m.row(25).find(" Press Any Key to Continue "), std::string::npos);
    EXPECT_TRUE(printer.lines.empty());
  }
  {
    // Two failures fixed: the table is printed whole and shown again.
    MordaxRun run;
    JammedPrinter printer(2);
    EXPECT_EQ(runWith("  ", printer, run), -1);
    EXPECT_EQ(printer.lines.size(), 23u);
    EXPECT_EQ(printer.lines[1], "   LAST DEPTH =    22.4");
    EXPECT_EQ(run.m.row(1).substr(0, 18), "    NORTH VALLEY 1");
    EXPECT_EQ(Trimmed(run.m.row(6)), "       1.2        15.0");
  }
}

// Takes whole listings, as a printer command does, and refuses the first `refusals` of them at
// their end; a refused listing is lost.
class JobPrinter : public platform::Printer {
 public:
  explicit JobPrinter(int refusals) : refusals_(refusals) {}
  void printLine(std::string_view line) override { pending_.emplace_back(line); }
  void printScreen(const platform::Screen&) override {}
  void endListing() override {
    std::vector<std::string> job;
    job.swap(pending_);
    if (refusals_ > 0) {
      --refusals_;
      throw platform::MachineError(platform::errc::kDeviceFault);
    }
    jobs.push_back(job);
  }
  std::vector<std::vector<std::string>> jobs;

 private:
  int refusals_;
  std::vector<std::string> pending_;
};

TEST(Mordax, ATableRefusedAtItsEndIsReportedAndPrintedWholeAgain) {
  MordaxRun run;
  JobPrinter printer(1);
  platform::Machine machine{run.m.console(), run.m.files(), printer, run.m.clock(), run.m.shell()};
  run.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000});
  run.Start("Y").keys("\r");
  EXPECT_THROW(mordax::Run(machine), platform::ScriptExhausted);
  EXPECT_EQ(run.m.text(12, 20, 39), " PRINTER OFF, OFFLINE OR OUT OF PAPER. ");
  EXPECT_TRUE(printer.jobs.empty());

  MordaxRun fixed;
  JobPrinter again(1);
  platform::Machine machine2{fixed.m.console(), fixed.m.files(), again, fixed.m.clock(),
                             fixed.m.shell()};
  fixed.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000});
  fixed.Start("Y").keys("\r ");
  EXPECT_THROW(mordax::Run(machine2), platform::ScriptExhausted);
  ASSERT_EQ(again.jobs.size(), 1u);  // one whole table, not a half or a table and a half
  EXPECT_EQ(again.jobs[0].size(), 23u);
  EXPECT_EQ(again.jobs[0][1], "   LAST DEPTH =    22.4");
  EXPECT_EQ(Trimmed(fixed.m.row(6)), "       1.2        15.0");  // the table is shown again
}

TEST(Mordax, FilesThatCannotBeUsedAreReportedAndTheListComesBack) {
  struct Case {
    const char* contents;  // nullptr: the file vanishes after the listing
    const char* message;
    std::size_t blanksAfter = 0;  // appended to the contents
  };
  const Case cases[] = {
      {nullptr, " FILE NORT1.LYR NOT FOUND "},
      {"T\r\nMETERS\r\n 3 \r\n 2   10 \r\n 10   100 \r\n", " FILE NORT1.LYR CANNOT BE READ "},
      {"T\r\nMETERS\r\n 2 \r\n 2   10 \r\n 99999   100 \r\n",
       " NORT1.LYR HAS FEWER THAN 3 LAYERS "},
      {"T\r\nMETERS\r\n 51 \r\n", " NORT1.LYR HAS MORE THAN 50 LAYERS "},
      {"T\r\nMETERS\r\n 95 \r\n", " NORT1.LYR HAS MORE THAN 50 LAYERS "},
      {"T\r\nMETERS\r\n 3 \r\n 2   10 \r\n 1   100 \r\n 99999   1000 \r\n",
       " NORT1.LYR HOLDS A DEPTH OR RESISTIVITY THAT IS NOT USABLE "},
      {"T\r\nMETERS\r\n 3 \r\n 2   10 \r\n 10   -5 \r\n 99999   1000 \r\n",
       " NORT1.LYR HOLDS A DEPTH OR RESISTIVITY THAT IS NOT USABLE "},
      // The curve would start half a decade-step above 1e-30 m, beyond the smallest real.
      {"T\r\nMETERS\r\n 3 \r\n 1E-30   10 \r\n 2   100 \r\n 99999   1000 \r\n",
       " NORT1.LYR HOLDS A DEPTH OR RESISTIVITY THAT IS NOT USABLE "},
      {"T\r\nMETERS\r\n 3 \r\n 1   10 \r\n 1E30   100 \r\n 99999   1000 \r\n",
       " NORT1.LYR HOLDS A DEPTH OR RESISTIVITY THAT IS NOT USABLE "},
      // A good model, then far more than any model file holds: refused before it is read whole.
      {"T\r\nMETERS\r\n 3 \r\n 2   10 \r\n 10   100 \r\n 99999   1000 \r\n",
       " NORT1.LYR IS OVER 1 MB: NO MODEL FILE ", platform::FileSystem::kMaxReadBytes},
  };
  for (const Case& c : cases) {
    auto setUp = [&c](MordaxRun& run) {
      fs::path file = run.m.driveDirectory('C') / "NORTH" / "NORT1.LYR";
      if (c.contents) {
        std::string text = c.contents + std::string(c.blanksAfter, ' ');
        for (int layers : {51, 95})
          if (text.find(" " + std::to_string(layers) + " ") != std::string::npos)
            for (int i = 1; i <= layers; ++i) text += " " + std::to_string(i) + "   10 \r\n";
        run.RawFile("NORT1.LYR", text);
      } else {
        run.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000});
        run.m.files().setFaultHook([file](platform::FileOperation op, const fs::path& path) {
          if (op == platform::FileOperation::kRead && path == file) fs::remove(file);
        });
      }
      run.Start().keys("\r");
    };
    MordaxRun shown;
    setUp(shown);
    ASSERT_FALSE(shown.RunToEnd());
    EXPECT_TRUE(shown.Shows(c.message)) << c.message << "\n" << shown.m.dump();
    EXPECT_EQ(shown.m.beeps(), 1);

    MordaxRun back;
    setUp(back);
    back.m.keys(" ");
    ASSERT_FALSE(back.RunToEnd());
    EXPECT_EQ(back.m.text(3, 1, 9), "NORT1.LYR") << c.message;
    EXPECT_TRUE(back.Highlighted(3, 1));
    EXPECT_EQ(back.m.text(3, 14, 12), "CHANGE DRIVE");
  }
}

// What is not a regular file is not listed and never opened: a FIFO would hold the program until
// something writes to it. One that takes a listed name's place is refused at once as not found.
TEST(Mordax, NamesThatAreNoRegularFileAreNotListedAndRefusedAtOnce) {
  using testing_support::OddKind;
  for (OddKind kind : testing_support::AllOddKinds()) {
    SCOPED_TRACE(testing_support::OddKindName(kind));
    MordaxRun run;
    const fs::path dir = run.m.driveDirectory('C') / "NORTH";
    run.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000});
    testing_support::MakeOddEntry(dir / "X.LYR", kind);
    std::vector<fs::path> fifos;
    if (kind == OddKind::kFifo) fifos.push_back(dir / "X.LYR");
    run.Start();
    ASSERT_TRUE(testing_support::FinishesWithin(
        std::chrono::seconds(5), [&] { run.RunToEnd(); }, fifos))
        << "the listing waited on the entry";
    EXPECT_EQ(run.m.text(3, 1, 9), "NORT1.LYR");
    EXPECT_EQ(run.m.text(3, 14, 12), "CHANGE DRIVE");
    EXPECT_FALSE(run.Shows("X.LYR"));
  }

  // A listed file that became a FIFO.
  MordaxRun run;
  const fs::path file = run.m.driveDirectory('C') / "NORTH" / "NORT1.LYR";
  run.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000});
  run.m.files().setFaultHook([file](platform::FileOperation op, const fs::path& path) {
    if (op != platform::FileOperation::kRead || path != file) return;
    fs::remove(file);
    testing_support::MakeOddEntry(file, testing_support::OddKind::kFifo);
  });
  run.Start().keys("\r");
  ASSERT_TRUE(
      testing_support::FinishesWithin(std::chrono::seconds(5), [&] { run.RunToEnd(); }, {file}))
      << "the read waited on the FIFO";
  EXPECT_TRUE(run.Shows(" FILE NORT1.LYR NOT FOUND ")) << run.m.dump();
}

TEST(Mordax, ContourValuesFileThatIsAFifoGivesThePresetsAtOnce) {
  MordaxRun run;
  const fs::path fifo = run.m.driveDirectory('C') / "contval.dat";
  testing_support::MakeOddEntry(fifo, testing_support::OddKind::kFifo);
  run.m.keys("N");
  ASSERT_TRUE(
      testing_support::FinishesWithin(std::chrono::seconds(5), [&] { run.RunToEnd(); }, {fifo}))
      << "start-up waited on the FIFO";
  EXPECT_TRUE(run.Shows(" FILE OF CONTOUR VALUES NOT FOUND ")) << run.m.dump();
}

// Directories and files with any PC name are listed and open; spellings that differ only in case
// are listed once, and the name opens the file spelled in capitals.
TEST(Mordax, PcNamesAndCaseTwinsAreListedOnceAndOpen) {
  auto setUp = [](MordaxRun& run) {
    fs::create_directories(run.m.driveDirectory('C') / "DATA_1");
    auto model = [&](const std::string& name, const std::string& title) {
      keltra::LayeredModel m;
      m.layerCount = 3;
      m.layerDepths = {0, 2, 10, 99999};
      m.layerResistivities = {0, 10, 100, 1000};
      kelsub::WriteLayeredModelFile(run.m.files(), "C:\\DATA_1\\" + name, title, "METERS", m);
    };
    model("odd_1.lyr", "UNDERSCORE");
    model("xtdup.lyr", "SMALL LETTERS");
    model("XTDUP.LYR", "CAPITALS");
    run.m.keys("N C");
  };
  MordaxRun directories;
  setUp(directories);
  ASSERT_FALSE(directories.RunToEnd());
  EXPECT_EQ(directories.m.text(3, 1, 6), "DATA_1");
  EXPECT_EQ(directories.m.text(3, 14, 5), "NORTH");

  MordaxRun files;
  setUp(files);
  files.m.keys("\r");
  ASSERT_FALSE(files.RunToEnd());
  EXPECT_EQ(files.m.text(3, 1, 9), "ODD_1.LYR");
  EXPECT_EQ(files.m.text(3, 14, 9), "XTDUP.LYR");
  EXPECT_EQ(files.m.text(3, 27, 12), "CHANGE DRIVE");

  struct Case {
    int downs;
    const char* title;
  } cases[] = {{0, "    UNDERSCORE"}, {1, "    CAPITALS"}};
  for (const Case& c : cases) {
    MordaxRun run;
    setUp(run);
    run.m.keys("\r");
    for (int i = 0; i < c.downs; ++i) run.m.key(kDown);
    run.m.keys("\r");
    ASSERT_FALSE(run.RunToEnd());
    EXPECT_EQ(run.m.row(1).substr(0, std::string(c.title).size()), c.title) << run.m.dump();
  }
}

// Over the lists' room the names kept are the first ones in order, as the notes say.
TEST(Mordax, ListsAreSortedBeforeTheyAreCut) {
  auto files = [](MordaxRun& run) {
    for (int i = 200; i >= 1; --i) {
      char name[16];
      std::snprintf(name, sizeof name, "N%03d.LYR", i);
      run.RawFile(name, "x");
    }
    run.Start();
  };
  MordaxRun note;
  files(note);
  ASSERT_FALSE(note.RunToEnd());
  EXPECT_TRUE(note.Shows(" ONLY THE FIRST 198 FILES ARE LISTED "));
  MordaxRun first;
  files(first);
  first.m.keys(" ");
  ASSERT_FALSE(first.RunToEnd());
  EXPECT_EQ(first.m.text(3, 1, 8), "N001.LYR");
  MordaxRun last;
  files(last);
  last.m.keys(" ").key(platform::key::kPgDn);
  ASSERT_FALSE(last.RunToEnd());
  EXPECT_TRUE(last.Shows("N198.LYR")) << last.m.dump();
  EXPECT_FALSE(last.Shows("N199.LYR"));
  EXPECT_TRUE(last.Shows("CHANGE DRIVE"));

  auto directories = [](MordaxRun& run) {
    for (int i = 95; i >= 1; --i) {
      char name[16];
      std::snprintf(name, sizeof name, "D%02d", i);
      fs::create_directories(run.m.driveDirectory('C') / name);
    }
    run.m.keys("N C");
  };
  MordaxRun directoryNote;
  directories(directoryNote);
  ASSERT_FALSE(directoryNote.RunToEnd());
  EXPECT_TRUE(directoryNote.Shows(" ONLY THE FIRST 89 SUB-DIRECTORIES ARE LISTED "));
  MordaxRun directoryList;
  directories(directoryList);
  directoryList.m.keys(" ");
  ASSERT_FALSE(directoryList.RunToEnd());
  EXPECT_EQ(directoryList.m.text(3, 1, 3), "D01");
  EXPECT_TRUE(directoryList.Shows("D89"));
  EXPECT_FALSE(directoryList.Shows("D90"));
  EXPECT_FALSE(directoryList.Shows("NORTH"));
  EXPECT_TRUE(directoryList.Shows("DONE"));
}

TEST(Mordax, ModelsOfUpToFiftyLayersAreSearched) {
  // More layers than KELTRA writes, but within the curve's hundred points: rising from 10 ohm-m
  // by a factor 1.1 a layer, so the presets 15 to 1000 are crossed once each, 1000 only below the
  // 48th layer.
  MordaxRun run;
  std::string text = "WIDE 50\r\nMETERS\r\n 50 \r\n";
  float rho = 10;
  for (int i = 1; i <= 50; ++i, rho *= 1.1f)
    text += keltra::PointLine(i == 50 ? 99999.0f : static_cast<float>(i), rho) + "\r\n";
  run.RawFile("NORT1.LYR", text);
  run.Start().keys("\r");
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(run.m.beeps(), 0) << run.m.dump();
  EXPECT_EQ(run.m.row(1).substr(0, 11), "    WIDE 50");
  EXPECT_EQ(Trimmed(run.m.row(6)), "       4.7        15.0");
  EXPECT_EQ(Trimmed(run.m.row(17)), "      48.8      1000.0");
  EXPECT_EQ(Trimmed(run.m.row(18)), "");
}

TEST(Mordax, DiskNotReadyWhileReadingAFileOffersAnotherDrive) {
  MordaxRun run;
  run.Model("NORT1.LYR", {2, 10, 99999}, {10, 100, 1000});
  run.m.files().setFaultHook([](platform::FileOperation op, const fs::path& path) {
    if (op == platform::FileOperation::kRead && path.filename() == "NORT1.LYR")
      throw platform::MachineError(platform::errc::kDiskNotReady);
  });
  run.Start().keys("\r");
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_TRUE(run.Shows("    DRIVE C not ready or door open    "));
  run.m.keys("N C\r\rs");  // the same again, then S
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(run.m.text(10, 10, 26), "type letter of DISK DRIVE ");
}

TEST(Mordax, AnyOtherErrorShowsItsNumberAndEnds) {
  MordaxRun run;
  run.m.files().setFaultHook([](platform::FileOperation op, const fs::path&) {
    if (op == platform::FileOperation::kChangeDirectory)
      throw platform::MachineError(platform::errc::kDeviceIoError);
  });
  run.m.keys("N C");
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_TRUE(run.Shows("ERROR NUMBER  57 ")) << run.m.dump();
  run.m.keys("N C ");  // the same again, and a key to end
  int code = -1;
  ASSERT_TRUE(run.RunToEnd(&code));
  EXPECT_EQ(code, 1);
}

TEST(Mordax, AContourFileThatGivesNoValuesGivesThePresetsAndAFailingDiskEndsTheRun) {
  MordaxRun run;
  fs::create_directory(run.m.driveDirectory('C') / "CONTVAL.DAT");
  run.m.keys("N");
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_TRUE(run.Shows(" contval.dat HOLDS NO CONTOUR VALUES ")) << run.m.dump();
  run.m.keys("N ");  // the message's key: on to the drive question
  ASSERT_FALSE(run.RunToEnd());
  EXPECT_EQ(run.m.text(10, 10, 26), "type letter of DISK DRIVE ");

  MordaxRun failing;
  failing.ContourFile("10 20");
  failing.m.files().setFaultHook([](platform::FileOperation op, const fs::path&) {
    if (op == platform::FileOperation::kRead)
      throw platform::MachineError(platform::errc::kDeviceIoError);
  });
  failing.m.keys("N ");  // a key to end
  int code = -1;
  ASSERT_TRUE(failing.RunToEnd(&code));
  EXPECT_TRUE(failing.Shows("error  57"));
  EXPECT_EQ(code, 1);
}

}  // namespace
}  // namespace mordax
