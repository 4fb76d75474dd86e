/*
 * Plays scripted keystrokes into the curve review and checks the question on row 1, the sounding
 * and program state, the files on drive C and the screen where the run ends. A test queues its
 * keys first and then calls runFrom(kCurveReview), which returns the name of the screen that is
 * waiting when the keys are used up. Tests with a table of cases build a separate KeltraRun per
 * case and pass it to Prepare, so no answer or saved file leaks into the next case. Questions that
 * are overwritten before the run stops are looked up in the frames recorded by the presenter.
 */
#include "keltra/curve_review.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keltra/detail/arithmetic.h"
#include "keltra/sounding_number.h"
#include "platform/error.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

std::string Blanks(int n) { return std::string(n, ' '); }

/// A typed field sounding of the NORTH VALLEY survey area on drive C, ready for review.
class ReviewTest : public ::testing::Test {
 protected:
  ReviewTest() { Prepare(run); }

  // Static, so that a test can give a KeltraRun of its own the same start state as the fixture's
  // `run`. The directory is made on the scripted drive because the saves write into it, and
  // `typedIn` is set because the save question depends on it.
  static void Prepare(KeltraRun& r) {
    ProgramState& st = r.state();
    st.drive = "C:";
    st.surveyArea = "NORTH VALLEY";
    st.directoryName = "NORTHVAL";
    st.units = "FEET";
    st.typedIn = true;
    r.machine.files().makeDirectory("C:\\NORTHVAL");
    keltra::Sounding& s = r.keltra.sounding;
    s.title = "NORTH VALLEY 12B";
    s.soundingNumber = "12B";
    s.kind = keltra::SoundingKind::kField;
    s.fileName = "NORT12B.FLD";
    // The arrays are filled from index 1, so a count of 3 covers indices 1 to 3. Both counts are
    // set together to keep the two lists the same length.
    s.pointCount = s.resistivityCount = 3;
    s.spacings[1] = 5, s.spacings[2] = 10, s.spacings[3] = 20;
    s.resistivities[1] = 12.5f, s.resistivities[2] = 98, s.resistivities[3] = 64.3f;
  }
  std::string hostFile(const char* name) {
    return platform::ScriptedMachine::readHostFile(run.machine.driveDirectory('C') / "NORTHVAL" /
                                                   name);
  }
  /// Row 1 from `column`, as long as `expected`.
  static std::string RowOne(KeltraRun& r, int column, const std::string& expected) {
    // Reads just as many characters as `expected` has, so a match says nothing about what stands
    // to the right of it on the row.
    return r.machine.text(1, column, static_cast<int>(expected.size()));
  }
  /// The review has come to the offer of the listing, which comes before digitizing and the
  /// interpretation.
  static bool HandedOn(KeltraRun& r) {
    // The review still reports itself as "CurveReview" at this point, so the screen name alone
    // can't tell the offer from an earlier question. The text at column 10 does.
    const std::string offer = "LIST field data & DUMP GRAPHICS on printer ? (Y/N/<Esc>) ";
    return RowOne(r, 10, offer) == offer;
  }

  KeltraRun run;
};

TEST_F(ReviewTest, QuestionsComeOneAfterAnotherOnRowOne) {
  struct Question {
    const char* answers;
    int column;
    const char* text;
  };
  // The keys add up from row to row: "YYNx" accepts the curve, agrees to save, keeps the number
  // and dismisses the saved message, which brings up the question about another sounding. Each run
  // stops at the first question it has no key for.
  const Question questions[] = {
      {"", 24, " CURVE LOOKS OK ? (Y/N/<Esc>) "},
      {"Y", 20, "Save this Sounding ? (Y/N/<Esc>)"},
      {"YY", 10, "Modify sounding number = 12B ? (Y/N/<Esc>)"},
      {"YYN", 1, "NORTH VALLEY 12B saved as:  NORT12B.FLD  Press Any Key to Continue"},
      {"YYNx", 15, "ENTER another sounding ? (Y/N/<Esc>)"},
      {"YYNxN", 15, " CONVERT (a) from FEET to METERS ? (Y/N/<Esc>)"},
  };
  for (const Question& q : questions) {
    KeltraRun r;
    Prepare(r);
    r.machine.keys(q.answers);
    EXPECT_EQ(r.runFrom(kCurveReview), "CurveReview") << q.answers;
    EXPECT_EQ(RowOne(r, q.column, q.text), q.text) << q.answers;
    // The questions start at different columns, so the cells to the left must be blank; otherwise
    // the start of a longer earlier text would still be showing. For column 1 this compares two
    // empty strings.
    EXPECT_EQ(r.machine.text(1, 1, q.column - 1), Blanks(q.column - 1)) << q.answers;
    EXPECT_TRUE(r.machine.screen().graphics());  // asked above the plot
  }
  // The last N declines the conversion, so the review moves on to the listing offer with the
  // sounding still in feet.
  run.machine.keys("YYNxNN");
  EXPECT_EQ(run.runFrom(kCurveReview), "CurveReview");
  EXPECT_TRUE(HandedOn(run));
  EXPECT_FALSE(run.keltra.sounding.convertedToMetres);
}

TEST_F(ReviewTest, SavedFieldFileIsByteForByteTheFormat) {
  run.machine.keys("YYNxNY");  // save, then convert: the file keeps the unit it was typed in
  EXPECT_EQ(run.runFrom(kCurveReview), "CurveReview");
  // The spacing and its padding take 14 characters whatever the number's width: " 5 " is 3
  // characters plus 11 blanks, " 10 " is 4 plus 10. The resistivities therefore line up, each with
  // a blank before and after it, and lines end in CR LF.
  EXPECT_EQ(hostFile("NORT12B.FLD"),
            "NORTH VALLEY 12B\r\n"
            "FEET\r\n"
            " 5 " +
                Blanks(11) + " 12.5 \r\n" + " 10 " + Blanks(10) + " 98 \r\n" + " 20 " + Blanks(10) +
                " 64.3 \r\n");
  EXPECT_EQ(run.state().units, "METERS");
  EXPECT_TRUE(run.keltra.sounding.convertedToMetres);
  // The conversion works on the sounding in memory after the save, so the file holds 5, 10 and 20
  // in FEET while the sounding holds metres.
  EXPECT_EQ(run.keltra.sounding.spacings[2], 10 * keltra::kMetresPerFoot);
}

TEST_F(ReviewTest, SkippedQuestions) {
  struct Case {
    const char* name;
    bool drive, typed, loaded;
    const char* answers;  // up to the conversion question
  };
  // Together the rows pin down when a question is asked. Saving needs a drive and a sounding that
  // was typed in. The offer of another sounding is left out without a drive, for a loaded sounding
  // and after N to the save. In the last row the N answers that offer, since the save question
  // never came up.
  const Case cases[] = {
      {"no drive or directory", false, true, false, "Y"},
      {"loaded, not edited", true, false, true, "Y"},
      {"loaded and edited: no other sounding", true, true, true, "YYNx"},
      {"N to save skips the other sounding", true, true, false, "YN"},
      {"not typed: no save, but another", true, false, false, "YN"},
  };
  for (const Case& c : cases) {
    KeltraRun r;
    Prepare(r);
    if (!c.drive) r.state().drive.clear();
    r.state().typedIn = c.typed;
    r.state().loadedFromDisk = c.loaded;
    r.machine.keys(c.answers);
    EXPECT_EQ(r.runFrom(kCurveReview), "CurveReview") << c.name;
    EXPECT_EQ(RowOne(r, 15, " CONVERT (a)"), " CONVERT (a)") << c.name << "\n" << r.machine.dump();
  }
  // Here the drive is still set and just the directory name is missing. That alone must skip both
  // the save and the other sounding, so a single Y leads straight to the conversion.
  KeltraRun r;
  Prepare(r);
  r.state().directoryName.clear();
  r.machine.keys("Y");
  r.runFrom(kCurveReview);
  EXPECT_EQ(RowOne(r, 15, " CONVERT (a)"), " CONVERT (a)");
  EXPECT_EQ(hostFile("NORT12B.FLD"), "");  // nothing is written without a directory
}

TEST_F(ReviewTest, AfterTheListingOfferComesDigitizingOrTheInterpretation) {
  struct Case {
    const char* kind;
    const char* keys;
    const char* next;
  };
  // With no drive and a unit of METERS, the questions about saving, another sounding and
  // conversion drop out. The first key thus accepts the curve and the second answers the listing
  // offer.
  const Case cases[] = {
      {"FLD", "YN", "DigitizeSounding"},
      {"DGT", "YN", "InterpretationOptions"},  // the interpretation starts at its options
      {"FLD", "Y\x1b", "MainMenu"}};
  for (const Case& c : cases) {
    KeltraRun r;
    Prepare(r);
    r.state().drive.clear();
    r.state().units = "METERS";
    r.keltra.sounding.kind = keltra::KindOfExtension(c.kind);
    r.machine.keys(c.keys);
    EXPECT_EQ(r.runFrom(kCurveReview), c.next) << c.kind << " " << c.keys;
  }
}

TEST_F(ReviewTest, UnitOtherThanFeetIsNotConverted) {
  // "OHMS" is there to show that the test is for feet, not for anything other than metres: an
  // unknown unit leaves the spacings alone too.
  for (const char* unit : {"METERS", "OHMS"}) {
    KeltraRun r;
    Prepare(r);
    r.state().drive.clear();
    r.state().units = unit;
    r.machine.keys("Y");
    EXPECT_EQ(r.runFrom(kCurveReview), "CurveReview") << unit;
    EXPECT_TRUE(HandedOn(r)) << unit;
    EXPECT_EQ(r.keltra.sounding.spacings[1], 5) << unit;
    EXPECT_FALSE(r.keltra.sounding.convertedToMetres) << unit;
  }
}

TEST_F(ReviewTest, WaysOut) {
  struct Case {
    const char* keys;
    const char* next;
  };
  // Esc leads to the main menu from each question tried here, however deep. N to the first
  // question goes back to editing, and Y to another sounding starts again at its number.
  const Case cases[] = {
      {"N", "EditMenu"},         {"\x1b", "MainMenu"},     {"Y\x1b", "MainMenu"},
      {"YY\x1b", "MainMenu"},    {"YYNx\x1b", "MainMenu"}, {"YYNxY", "SoundingNumberPrompt"},
      {"YYNxN\x1b", "MainMenu"},
  };
  for (const Case& c : cases) {
    KeltraRun r;
    Prepare(r);
    r.machine.keys(c.keys);
    EXPECT_EQ(r.runFrom(kCurveReview), c.next) << c.keys;
  }
  // N shows the entry table again, in text mode, under the edit menu.
  run.machine.keys("N");
  run.runFrom(kCurveReview);
  EXPECT_FALSE(run.machine.screen().graphics());
  EXPECT_EQ(run.machine.text(4, 2, 7), " 1   5 ");
}

TEST_F(ReviewTest, ConversionChangesTheArraysOfItsKind) {
  keltra::Sounding& s = run.keltra.sounding;
  // Given a value before the conversion, so that the check below can tell an untouched array from
  // one that was scaled.
  s.digitizedSpacings[1] = 3;
  ConvertFeetToMetres(run.keltra);
  EXPECT_EQ(s.spacings[1], 5 * 0.3048f);
  EXPECT_EQ(s.digitizedSpacings[1], 3);  // a field sounding's digitized curve comes later
  EXPECT_EQ(s.resistivities[1], 12.5f);
  EXPECT_EQ(run.state().units, "METERS");

  KeltraRun r;
  Prepare(r);
  keltra::Sounding& d = r.keltra.sounding;
  d.kind = keltra::SoundingKind::kDigitized;
  // These differ from the field spacings that Prepare put in, where index 3 is 20. After the
  // conversion both arrays hold 8 * 0.3048 = 2.4384 at index 3, so the digitized spacings are also
  // copied over the plain ones.
  d.digitizedSpacings[1] = 2, d.digitizedSpacings[2] = 4, d.digitizedSpacings[3] = 8;
  ConvertFeetToMetres(r.keltra);
  EXPECT_EQ(d.digitizedSpacings[3], 8 * 0.3048f);
  EXPECT_EQ(d.spacings[3], d.digitizedSpacings[3]);
  EXPECT_TRUE(d.convertedToMetres);
}

TEST_F(ReviewTest, NewSoundingNumberReplacesTheTitlesLastWord) {
  // "--" leaves nothing once other characters are dropped, so it beeps and the question comes
  // again, which is why a second Y is queued. "a-12345" loses its hyphen, becomes upper case and
  // is cut to four characters: A123.
  run.machine.keys("Y").line("--").keys("Y").line("a-12345");
  EXPECT_TRUE(ModifySoundingNumber(run.keltra));
  EXPECT_EQ(run.machine.beeps(), 1);  // the number with no letters or digits
  const keltra::Sounding& s = run.keltra.sounding;
  EXPECT_EQ(s.soundingNumber, "A123");
  EXPECT_EQ(s.title, "NORTH VALLEY A123");
  EXPECT_EQ(s.fileName, "NORTA123.FLD");
  EXPECT_EQ(run.machine.text(1, 10, 47), "Enter NEW sounding number (4 char. max) a-12345");

  // Esc gives false, which tells the caller to stop. A sounding that was not typed gives true
  // without using a key, so the caller carries on with the old number.
  run.machine.keys("\x1b");
  EXPECT_FALSE(ModifySoundingNumber(run.keltra));
  run.state().typedIn = false;
  EXPECT_TRUE(ModifySoundingNumber(run.keltra));  // not typed: nothing asked

  // The part after the last blank is replaced. A title without a blank has no number to replace
  // and stays as it is, a trailing blank simply gets the number appended, and " 4" keeps its
  // leading blank.
  EXPECT_EQ(RetitledSounding("SOUNDING7", "12"), "SOUNDING7");
  EXPECT_EQ(RetitledSounding("LAKE SIDE ", "12"), "LAKE SIDE 12");
  EXPECT_EQ(RetitledSounding(" 4", "12"), " 12");
}

TEST_F(ReviewTest, SaveAfterTheLayeringWasSavedWritesTheSoundingsOwnKind) {
  keltra::Sounding& s = run.keltra.sounding;
  s.kind = keltra::SoundingKind::kDigitized;
  // The sounding still carries the name of its layering file. The save must take the extension
  // from the kind instead, or it would overwrite the model with the sounding.
  s.fileName = "NORT12B.LYR";
  platform::ScriptedMachine::writeHostFile(
      run.machine.driveDirectory('C') / "NORTHVAL" / "NORT12B.LYR", "model");
  // Y saves, N keeps the number and x dismisses the saved message. No keys may be left over, which
  // shows that no further question was asked and none was skipped.
  run.machine.keys("YN").keys("x");
  EXPECT_EQ(SaveSounding(run.keltra), SaveOutcome::kSaved);
  EXPECT_EQ(s.fileName, "NORT12B.DGT");
  EXPECT_EQ(hostFile("NORT12B.LYR"), "model");
  EXPECT_EQ(hostFile("NORT12B.DGT").substr(0, 24), "NORTH VALLEY 12B\r\nFEET\r\n");
  EXPECT_EQ(run.machine.keysLeft(), 0u);
}

TEST_F(ReviewTest, ANewNumberAsksBeforeAnotherSoundingsFileIsReplaced) {
  struct Case {
    const char* name;
    std::function<void(platform::ScriptedMachine&)> afterNewNumber;  // the keys from there
    const char* waitsAt;
    // Compared with the first 16 characters of the file, which is just the length of "NORTH VALLEY
    // 8" with its CR LF. The shorter "other" is compared whole.
    const char* nort8;  // the other sounding's file afterwards
    bool nort9;         // saved under the number typed after the refusal
  };
  const Case cases[] = {
      {"N, then another number", [](auto& m) { m.keys("N").keys("Y").line("9"); }, "CurveReview",
       "other", true},
      {"N, then the same number: back to the save question", [](auto& m) { m.keys("N").keys("N"); },
       "CurveReview", "other", false},
      {"Y replaces it", [](auto& m) { m.keys("Y"); }, "CurveReview", "NORTH VALLEY 8\r\n", false},
      {"Esc", [](auto& m) { m.keys("\x1b"); }, "MainMenu", "other", false},
  };
  for (const Case& c : cases) {
    KeltraRun r;
    Prepare(r);
    const std::filesystem::path area = r.machine.driveDirectory('C') / "NORTHVAL";
    platform::ScriptedMachine::writeHostFile(area / "NORT8.FLD", "other");
    // Accepts the curve, agrees to save and changes the number to 8. That makes the name
    // NORT8.FLD, which already exists, so the next key in the queue answers the replace question.
    r.machine.keys("YY").keys("Y").line("8");
    c.afterNewNumber(r.machine);
    EXPECT_EQ(r.runFrom(kCurveReview), c.waitsAt) << c.name;
    // The replace question is gone from the screen by the time the run stops, so it is looked up
    // among the recorded frames. A result of -1 means it was never shown, hence the assertion
    // before the frame is indexed.
    const int asked =
        r.machine.presenter().firstFrameWith("Do you wish to replace it ? (Y/N/<Esc>)");
    ASSERT_GE(asked, 0) << c.name;
    const std::string file = " NORTHVAL 8 (FLD) already Exists! ";
    EXPECT_EQ(r.machine.presenter().frames()[static_cast<std::size_t>(asked)].row(12).substr(
                  11, file.size()),
              file)
        << c.name;
    EXPECT_EQ(platform::ScriptedMachine::readHostFile(area / "NORT8.FLD").substr(0, 16), c.nort8)
        << c.name;
    // A missing file reads as an empty string, so empty stands for "not written" here.
    EXPECT_EQ(platform::ScriptedMachine::readHostFile(area / "NORT9.FLD").empty(), !c.nort9)
        << c.name;
    // The std::string makes this compare characters; two `const char*` would compare addresses.
    if (c.waitsAt == std::string("CurveReview")) {
      EXPECT_TRUE(r.machine.screen().graphics()) << c.name << ": the plot is back";
    }
  }
  // Under the number it was typed with, the file entry was allowed to replace is not asked about
  // again.
  platform::ScriptedMachine::writeHostFile(
      run.machine.driveDirectory('C') / "NORTHVAL" / "NORT12B.FLD", "old");
  // Lists the file's key as known to the program, so keeping number 12B overwrites "old" without
  // the replace question.
  run.state().soundingFiles = {SoundingFileKey("C:\\NORTHVAL\\NORT12B.FLD")};
  run.machine.keys("YYN").keys("x");
  EXPECT_EQ(run.runFrom(kCurveReview), "CurveReview");
  EXPECT_EQ(run.machine.presenter().firstFrameWith("Do you wish to replace it"), -1);
  EXPECT_EQ(hostFile("NORT12B.FLD").substr(0, 16), "NORTH VALLEY 12B");
}

TEST_F(ReviewTest, AFailedSaveComesBackToTheQuestionAndTheSoundingCanBeSavedAgain) {
  // Shared with the hook, so the count lives as long as the hook does. The first write sees 1 and
  // fails, later ones see 0 or less and go through; other file operations don't touch the count.
  auto failures = std::make_shared<int>(1);  // the disk is full once; then room was made
  run.machine.files().setFaultHook(
      [failures](platform::FileOperation op, const std::filesystem::path&) {
        if (op == platform::FileOperation::kWrite && (*failures)-- > 0)
          throw platform::MachineError(platform::errc::kDiskFull);
      });
  // The first save fails and the blank dismisses the error. The review then asks to save again, so
  // Y and N are needed once more before x dismisses the saved message.
  run.machine.keys("YYN").keys(" ").keys("YN").keys("x");
  EXPECT_EQ(run.runFrom(kCurveReview), "CurveReview");
  const platform::RecordingPresenter& seen = run.machine.presenter();
  const int failed = seen.firstFrameWith("Can't do what you want. Error number =  61  0");
  ASSERT_GE(failed, 0);
  // The search starts at the error's frame; from the beginning it would find the question asked
  // before the failed save.
  const int askedAgain = seen.firstFrameWith("Save this Sounding ? (Y/N/<Esc>)", failed);
  ASSERT_GT(askedAgain, failed);
  EXPECT_EQ(seen.frames()[static_cast<std::size_t>(askedAgain)].mode, run.machine.screen().mode())
      << "the plot is back";
  EXPECT_TRUE(run.state().typedIn);
  EXPECT_EQ(RowOne(run, 15, "ENTER another sounding ? (Y/N/<Esc>)"),
            "ENTER another sounding ? (Y/N/<Esc>)");
  EXPECT_EQ(hostFile("NORT12B.FLD").substr(0, 24), "NORTH VALLEY 12B\r\nFEET\r\n");
}

}  // namespace
}  // namespace keltra
