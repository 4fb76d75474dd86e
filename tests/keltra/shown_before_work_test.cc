// What the user sees while the disk works: each screen that announces disk work has been shown
// when the work runs, not only at the next wait for a key.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "keltra/curve_review.h"
#include "keltra/digitize.h"
#include "keltra/plots.h"
#include "keltra/steps.h"
#include "platform/error.h"
#include "support/keltra_run.h"

namespace keltra {
namespace {

using platform::FileOperation;
using platform::PresentedFrame;

/// Keeps the frame last shown when the disk first does `op`.
class ShownAt {
 public:
  ShownAt(platform::ScriptedMachine& m, FileOperation op) {
    m.files().setFaultHook([this, &m, op](FileOperation done, const std::filesystem::path&) {
      if (done != op || frame_) return;
      const auto& frames = m.presenter().frames();
      frame_ = frames.empty() ? PresentedFrame{} : frames.back();
    });
  }
  /// The frame's row from `column`, as long as `expected`; "(no work)" when the disk did nothing.
  std::string text(int row, int column, const std::string& expected) const {
    if (!frame_) return "(no work)";
    return frame_->row(row).substr(static_cast<std::size_t>(column - 1), expected.size());
  }
  const std::optional<PresentedFrame>& frame() const { return frame_; }

 private:
  std::optional<PresentedFrame> frame_;
};

class ShownBeforeWork : public ::testing::Test {
 protected:
  ShownBeforeWork() {
    run.inSurveyArea("NORTHVAL");
    run.state().surveyArea = "NORTH VALLEY";
    run.state().typedIn = true;
    keltra::Sounding& s = run.keltra.sounding;
    s.title = "NORTH VALLEY 12B";
    s.soundingNumber = "12B";
    s.kind = keltra::SoundingKind::kField;
    s.fileName = "NORT12B.FLD";
    s.pointCount = s.resistivityCount = 5;
    const float a[] = {1, 2, 4, 8, 16}, rho[] = {10, 20, 40, 80, 160};
    for (int i = 1; i <= 5; ++i) s.spacings[i] = a[i - 1], s.resistivities[i] = rho[i - 1];
  }
  std::filesystem::path area() { return run.machine.driveDirectory('C') / "NORTHVAL"; }

  KeltraRun run;
};

TEST_F(ShownBeforeWork, SavingASoundingShowsTheSavingLineOnThePlot) {
  ShownAt shown(run.machine, FileOperation::kWrite);
  run.machine.keys("YYN");  // curve OK, save it, keep its number
  EXPECT_EQ(run.runFrom(kCurveReview), "CurveReview");
  EXPECT_EQ(shown.text(1, 10, " SAVING ......"), " SAVING ......");
  ASSERT_TRUE(shown.frame());
  EXPECT_EQ(shown.frame()->mode, platform::DisplayMode::kEga);  // over the plot
  EXPECT_TRUE(std::filesystem::exists(area() / "NORT12B.FLD"));
}

TEST_F(ShownBeforeWork, SavingTheDigitizedCurveShowsTheSavingLine) {
  PlotFieldCurve(run.keltra);
  ShownAt shown(run.machine, FileOperation::kWrite);
  run.machine.keys("YN");
  EXPECT_EQ(run.runFrom(kDigitizeSounding), "DigitizeSounding");
  EXPECT_EQ(shown.text(1, 10, " SAVING ....... "), " SAVING ....... ");
  EXPECT_TRUE(std::filesystem::exists(area() / "NORT12B.DGT"));
}

TEST_F(ShownBeforeWork, DigitizingShowsTheScreenAsItStoodFirst) {
  PlotFieldCurve(run.keltra);
  run.machine.console().locate(1, 10);
  run.machine.console().print("LIST field data & DUMP GRAPHICS on printer ? (Y/N/<Esc>) N");
  const int before = static_cast<int>(run.machine.presenter().frames().size());
  run.machine.keys("N");
  EXPECT_EQ(run.runFrom(kDigitizeSounding), "InterpretationOptions");
  const int listed = run.machine.presenter().firstFrameWith("(Y/N/<Esc>) N", before);
  const int asked = run.machine.presenter().firstFrameWith("Save DIGITIZED  curve ?", before);
  ASSERT_NE(listed, -1) << "the answer was never shown";
  EXPECT_LT(listed, asked);
}

TEST_F(ShownBeforeWork, LoadingTheFileListShowsItsPleaseWait) {
  platform::ScriptedMachine::writeHostFile(area() / "NORT7.FLD",
                                           "NORTH VALLEY 7\r\nMETERS\r\n 1  10 \r\n");
  ShownAt shown(run.machine, FileOperation::kList);
  run.machine.line("file");
  EXPECT_EQ(run.runFrom(kLoadNumberQuestion), "LoadNumberQuestion");
  const std::string wait = " LOADING DISK DIRECTORY: .... PLEASE WAIT. ";
  EXPECT_EQ(shown.text(12, 18, wait), wait);
  EXPECT_EQ(run.keltra.loading.fileList[1], "NORT7.FLD");
}

// Both directory checks show their line, with the directory name typed over the answer, while the
// directory is looked for.
TEST_F(ShownBeforeWork, CheckingTheDirectoryShowsItsPleaseWait) {
  struct Case {
    Step screen;
    int row;      // of the answer
    int waitRow;  // of the please-wait line
  };
  for (const Case& c : {Case{kSurveyAreaQuestion, 10, 22}, Case{kLoadAreaQuestion, 12, 20}}) {
    KeltraRun r;
    r.state().drive = "C:";
    std::filesystem::create_directories(r.machine.driveDirectory('C') / "NORTHVAL");
    ShownAt shown(r.machine, FileOperation::kChangeDirectory);
    r.machine.line("north valley");
    r.runFrom(c.screen);
    SCOPED_TRACE(c.row);
    EXPECT_EQ(shown.text(c.waitRow, 16, "Please wait, checking directory ..."),
              "Please wait, checking directory ...");
    EXPECT_EQ(shown.text(c.row, 52, "NORTHVAL "), "NORTHVAL ");
  }
}

}  // namespace
}  // namespace keltra
