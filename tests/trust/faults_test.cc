// Faults of the disk and the printer while the programs save, list and read: each save of KELTRA
// (the sounding, its digitized curve, the layered model) meets a write-protected directory, a
// full disk, a directory that vanished since it was checked and a drive that went away; the
// listings meet a printer that faults. In every case the file saved earlier under the same name
// is intact byte for byte, no stray file is left and the handler's message is shown; a failed
// save then asks its question again with the sounding kept, other failures resume where the
// handler says.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "keltra/curve_review.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/steps.h"
#include "mordax/mordax.h"
#include "platform/error.h"
#include "support/keltra_run.h"

namespace {

namespace fs = std::filesystem;
using platform::FileOperation;
using platform::MachineError;

bool Shows(const platform::ScriptedMachine& m, const std::string& text) {
  for (int r = 1; r <= platform::kRows; ++r)
    if (m.row(r).find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// KELTRA on drive A with the survey area NORTH VALLEY, a typed field sounding in metres, and the
// files saved for it before: NORT1.FLD, NORT1.DGT and NORT1.LYR.
struct SavedSounding {
  keltra::KeltraRun run;
  fs::path area;

  SavedSounding() {
    keltra::InitWennerFilter(run.keltra.filter);
    run.machine.addDrive('A', "A");
    run.state().drive = "A:";
    run.state().surveyArea = "NORTH VALLEY";
    run.state().directoryName = "NORTHVAL";
    run.state().units = "METERS";
    run.state().typedIn = true;
    run.machine.files().makeDirectory("A:\\NORTHVAL");
    area = run.machine.driveDirectory('A') / "NORTHVAL";
    keltra::Sounding& s = run.keltra.sounding;
    s.title = "NORTH VALLEY 1";
    s.soundingNumber = "1";
    s.kind = keltra::SoundingKind::kField;
    s.fileName = "NORT1.FLD";
    const float a[] = {1, 2, 5, 10, 20, 50, 100};
    const float rho[] = {100, 90, 70, 50, 60, 120, 200};
    s.pointCount = s.resistivityCount = 7;
    for (int i = 1; i <= 7; ++i) {
      s.spacings[i] = a[i - 1];
      s.resistivities[i] = rho[i - 1];
    }
    for (const char* name : {"NORT1.FLD", "NORT1.DGT", "NORT1.LYR"})
      platform::ScriptedMachine::writeHostFile(area / name, Earlier(name));
  }
  static std::string Earlier(const std::string& name) {
    return "EARLIER " + name + "\r\nMETERS\r\n 1             10 \r\n";
  }
};

struct Save {
  const char* file;
  const char* keys;    // from the review to the write, the replace question answered Y
  const char* screen;  // the screen that saves
  int column;          // of its question on row 1, asked again after a failure
  const char* question;
};
// Curve OK; then: save it (number kept) | don't save, no listing, save the digitized curve |
// neither, no listing, no options, save the layering. Each file exists: Y replaces it.
const Save kSaves[] = {
    {"NORT1.FLD",
     "YYN"
     "Y",
     "CurveReview", 20, "Save this Sounding ? (Y/N/<Esc>)"},
    {"NORT1.DGT",
     "YNN"
     "YN"
     "Y",
     "DigitizeSounding", 10, "Save DIGITIZED  curve ? (Y/N/<Esc>"},
    {"NORT1.LYR",
     "YNN"
     "N"
     "N"
     "Y"
     "Y",
     "InterpretationResults", 10, " SAVE LAYERING ? (Y/N/<Esc>) "},
};

struct Fault {
  const char* what;
  std::function<void(SavedSounding&, const std::string& file)> arm;
  const char* message;
  bool areaGone = false;  // then the look for an existing file finds none, and nothing is asked
};

void FailWrites(SavedSounding& s, const std::string& file, int code) {
  s.run.machine.files().setFaultHook([file, code](FileOperation op, const fs::path& p) {
    if (op == FileOperation::kWrite && p.filename() == file) throw MachineError(code);
  });
}

std::string KeysToTheWrite(const Save& save, const Fault& fault) {
  std::string keys = save.keys;
  if (fault.areaGone) keys.pop_back();
  return keys;
}

TEST(Faults, EverySaveKeepsTheEarlierFileAndTheSoundingAndAsksAgain) {
  const Fault faults[] = {
      {"write-protected directory",
       [](SavedSounding& s, const std::string& f) {
         FailWrites(s, f, platform::errc::kPermissionDenied);
       },
       " DISK WRITE PROTECTED ?"},
      {"full disk",
       [](SavedSounding& s, const std::string& f) { FailWrites(s, f, platform::errc::kDiskFull); },
       "Can't do what you want. Error number =  61 "},
      {"other disk failure",
       [](SavedSounding& s, const std::string& f) {
         FailWrites(s, f, platform::errc::kDeviceIoError);
       },
       "Unformatted disk in selected drive!"},
      {"the area's directory vanished since its check",
       [](SavedSounding& s, const std::string&) { fs::remove_all(s.area); },
       "Can't do what you want. Error number =  76 ", true},
      {"the drive's disk taken out",
       [](SavedSounding& s, const std::string&) {
         fs::remove_all(s.run.machine.driveDirectory('A'));
       },
       "Drive (A:) NOT READY, Door Open or No Disk in Drive!", true},
  };
  int injected = 0;
  for (const Save& save : kSaves) {
    for (const Fault& fault : faults) {
      SavedSounding s;
      const std::vector<std::string> before = Names(s.area);
      s.run.machine.keys(KeysToTheWrite(save, fault));
      // No file operation comes between the review and the save, so taking the directory or the
      // drive away now is taking it away between two screens.
      fault.arm(s, save.file);
      ++injected;
      const std::string label = std::string(save.file) + ", " + fault.what;
      EXPECT_EQ(s.run.runFrom(keltra::kCurveReview), save.screen) << label << "\n"
                                                                  << s.run.machine.dump();
      EXPECT_TRUE(Shows(s.run.machine, fault.message)) << label << "\n" << s.run.machine.dump();
      if (fault.areaGone) {
        EXPECT_FALSE(fs::exists(s.area)) << label << ": the save made the directory again";
      } else {
        EXPECT_EQ(Names(s.area), before) << label << ": a stray file was left";
        for (const char* name : {"NORT1.FLD", "NORT1.DGT", "NORT1.LYR"})
          EXPECT_EQ(platform::ScriptedMachine::readHostFile(s.area / name),
                    SavedSounding::Earlier(name))
              << label << ": " << name;
      }
      // The same again with a key for the message: the plot is back with the save question, and
      // nothing of the sounding is lost.
      SavedSounding again;
      again.run.machine.keys(KeysToTheWrite(save, fault)).keys(" ");
      fault.arm(again, save.file);
      EXPECT_EQ(again.run.runFrom(keltra::kCurveReview), save.screen) << label;
      const std::string question = save.question;
      EXPECT_EQ(again.run.machine.text(1, save.column, static_cast<int>(question.size())), question)
          << label << "\n"
          << again.run.machine.dump();
      EXPECT_TRUE(again.run.machine.screen().graphics()) << label;
      EXPECT_TRUE(again.run.state().typedIn) << label;
      EXPECT_EQ(again.run.keltra.sounding.spacings[7], 100) << label;
    }
  }
  EXPECT_EQ(injected, 15);
}

// A directory that refuses new files while it lives, to root as well where the file system takes
// the immutable attribute (as root runs CI, the mode alone would show nothing there).
class ProtectedDirectory {
 public:
  explicit ProtectedDirectory(fs::path dir) : dir_(std::move(dir)) {
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    if (!Refuses()) immutable_ = SetImmutable(true);
  }
  ~ProtectedDirectory() { Lift(); }
  void Lift() {
    if (immutable_) SetImmutable(false);
    immutable_ = false;
    fs::permissions(dir_, fs::perms::owner_all);
  }
  bool Refuses() const {
    const int fd = ::open((dir_ / "PROBE").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return true;
    ::close(fd);
    fs::remove(dir_ / "PROBE");
    return false;
  }

 private:
  bool SetImmutable(bool on) const {
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }
  fs::path dir_;
  bool immutable_ = false;
};

TEST(Faults, HostPermissionsRefuseTheWriteLikeAWriteProtectedDisk) {
  for (const Save& save : kSaves) {
    SavedSounding s;
    ProtectedDirectory protect(s.area);
    if (!protect.Refuses()) GTEST_SKIP() << "no directory here refuses this user's writes";
    s.run.machine.keys(save.keys);
    EXPECT_EQ(s.run.runFrom(keltra::kCurveReview), save.screen) << save.file;
    EXPECT_TRUE(Shows(s.run.machine, " DISK WRITE PROTECTED ?")) << save.file << "\n"
                                                                 << s.run.machine.dump();
    protect.Lift();
    EXPECT_EQ(platform::ScriptedMachine::readHostFile(s.area / save.file),
              SavedSounding::Earlier(save.file));
    EXPECT_EQ(Names(s.area).size(), 3u);
  }
}

TEST(Faults, APrinterFaultDuringAListing) {
  struct Case {
    int code;
    const char* keys;  // from the review to the first printed line
    const char* message;
  };
  // The field-data listing (no save, list it, printer ready), and the results listing after the
  // interpretation (no save, no listing, nothing saved, list the results).
  const Case cases[] = {
      {platform::errc::kDeviceFault, "YNY\r", " PRINTER trouble! ....."},
      {platform::errc::kOutOfPaper, "YNY\r", "Can't do what you want. Error number =  27 "},
      {platform::errc::kDeviceTimeout, "YNY\r", "Can't do what you want. Error number =  24 "},
      {platform::errc::kDeviceFault,
       "YNN"
       "N"
       "N"
       "N"
       "Y\r",
       " PRINTER trouble! ....."},
  };
  for (const Case& c : cases) {
    SavedSounding s;
    s.run.machine.printer().failWith(c.code);
    s.run.machine.keys(c.keys);
    EXPECT_EQ(s.run.runFrom(keltra::kCurveReview), "ErrorHandler") << c.message << "\n"
                                                                   << s.run.machine.dump();
    EXPECT_TRUE(Shows(s.run.machine, c.message)) << c.message << "\n" << s.run.machine.dump();
    EXPECT_TRUE(s.run.machine.printer().lines().empty());
    for (const char* name : {"NORT1.FLD", "NORT1.DGT", "NORT1.LYR"})
      EXPECT_EQ(platform::ScriptedMachine::readHostFile(s.area / name),
                SavedSounding::Earlier(name));
    SavedSounding again;
    again.run.machine.printer().failWith(c.code);
    again.run.machine.keys(c.keys).keys(" ");
    EXPECT_EQ(again.run.runFrom(keltra::kCurveReview), "MainMenu") << c.message;
  }
}

TEST(Faults, ASoundingFileGoneBetweenTheListAndItsOpening) {
  for (bool pressKey : {false, true}) {
    SavedSounding s;
    const fs::path file = s.area / "NORT1.FLD";
    s.run.machine.files().setFaultHook([file](FileOperation op, const fs::path& p) {
      if (op == FileOperation::kRead && p == file) fs::remove(file);
    });
    s.run.machine.line("FILE").key(platform::key::kEnter);  // the first entry, NORT1.FLD
    if (pressKey) s.run.machine.keys(" ");
    const std::string at = s.run.runFrom(keltra::kLoadNumberQuestion);
    if (!pressKey) {
      EXPECT_EQ(at, "ErrorHandler");
      EXPECT_TRUE(Shows(s.run.machine, "File NOT FOUND ....")) << s.run.machine.dump();
      EXPECT_EQ(s.run.keltra.sounding.pointCount, 7);  // the sounding in memory is kept
    } else {
      EXPECT_EQ(at, "LoadNumberQuestion");
    }
    EXPECT_EQ(platform::ScriptedMachine::readHostFile(s.area / "NORT1.DGT"),
              SavedSounding::Earlier("NORT1.DGT"));
  }
}

// MORDAX over drive C with the data directory NORTH and one model.
struct MordaxDrive {
  platform::ScriptedMachine m;
  MordaxDrive() {
    fs::create_directories(m.driveDirectory('C') / "NORTH");
    m.writeHostFile(m.driveDirectory('C') / "NORTH" / "NORT1.LYR",
                    "T\r\nMETERS\r\n 3 \r\n 2   10 \r\n 10   100 \r\n 99999   1000 \r\n");
  }
  bool Run() {
    try {
      mordax::Run(m.machine());
      return true;
    } catch (const platform::ScriptExhausted&) {
      return false;
    }
  }
};

TEST(Faults, MordaxDataDirectoryVanishingBeforeItsListShowsTheClosingEntries) {
  MordaxDrive d;
  // The directory goes once it was picked: its listing finds nothing, which is no failure.
  d.m.files().setFaultHook([&](FileOperation op, const fs::path& p) {
    if (op == FileOperation::kList && p.filename() != "C")
      fs::remove_all(d.m.driveDirectory('C') / "NORTH");
  });
  d.m.keys("N").keys(" ").keys("C\r");
  ASSERT_FALSE(d.Run());
  EXPECT_TRUE(Shows(d.m, "CHANGE DRIVE")) << d.m.dump();
  EXPECT_TRUE(Shows(d.m, "DONE"));
  EXPECT_FALSE(Shows(d.m, "NORT1.LYR"));
}

TEST(Faults, MordaxPrinterFaultShowsItsMessageBeforeTheRetry) {
  for (int code : {platform::errc::kDeviceTimeout, platform::errc::kDeviceFault,
                   platform::errc::kOutOfPaper}) {
    MordaxDrive d;
    d.m.printer().failWith(code);
    d.m.keys("Y").keys(" ").keys("C\r").keys("\r");
    ASSERT_FALSE(d.Run());
    EXPECT_TRUE(Shows(d.m, " PRINTER OFF, OFFLINE OR OUT OF PAPER. ")) << code << "\n"
                                                                       << d.m.dump();
    EXPECT_TRUE(Shows(d.m, " PLEASE FIX "));
    // Still out: each key retries and the message comes back; the run never ends by itself.
    d.m.keys("Y").keys(" ").keys("C\r").keys("\r").keys("   ");
    ASSERT_FALSE(d.Run());
    EXPECT_TRUE(Shows(d.m, " PRINTER OFF, OFFLINE OR OUT OF PAPER. "));
  }
}

}  // namespace
