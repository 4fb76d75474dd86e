#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"
#include "support/odd_files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The code a call fails with, or 0 when it succeeds.
template <typename F>
int codeOf(F&& call) {
  try {
    call();
  } catch (const MachineError& e) {
    return e.code();
  }
  return 0;
}

std::vector<std::string> names(const std::vector<DirectoryEntry>& entries) {
  std::vector<std::string> out;
  for (const DirectoryEntry& e : entries) out.push_back(e.name);
  std::sort(out.begin(), out.end());
  return out;
}

// A machine with drive A over "floppy" holding a survey directory and a few files.
class FileSystemTest : public ::testing::Test {
 protected:
  FileSystemTest() {
    a = m.addDrive('A', "floppy");
    ScriptedMachine::writeHostFile(a / "NorthVal" / "north1.fld", "field\r\n");
    ScriptedMachine::writeHostFile(a / "NorthVal" / "NORTH1.DGT", "digitized\r\n");
    ScriptedMachine::writeHostFile(a / "top.txt", "top");
  }
  FileSystem& files() { return m.files(); }

  ScriptedMachine m;
  fs::path a;
};

TEST(FileSystemDrives, ParsesLetterDirectoryPairs) {
  using Drives = std::map<char, fs::path>;
  struct Case {
    const char* text;
    Drives want;
  } cases[] = {
      {"C=.", {{'C', "."}}},
      {"A=/media/floppy;c=/home/me/surveys", {{'A', "/media/floppy"}, {'C', "/home/me/surveys"}}},
      {" A=/x ; B=/y;", {{'A', "/x"}, {'B', "/y"}}},  // blanks round a pair and a closing ';'
      {"A=;=x;1=/z;AB=/w;;", {}},                     // no directory, no letter, bad letters
      {"D=/a=b", {{'D', "/a=b"}}},                    // '=' inside the directory is kept
  };
  for (const Case& c : cases) EXPECT_EQ(FileSystem::parseDrives(c.text), c.want) << c.text;
}

TEST_F(FileSystemTest, DriveAndPathFailuresCarryTheirCodes) {
  m.addDrive('B', "nowhere", false);
  struct Case {
    const char* path;
    int code;
  } cases[] = {
      {"Q:\\NORTHVAL\\NORTH1.FLD", errc::kDeviceUnavailable},
      {"B:\\CHKDRIVE", errc::kDiskNotReady},
      {"A:\\SOUTHVAL\\SOUTH1.FLD", errc::kPathNotFound},
      {"A:\\TOP.TXT\\NORTH1.FLD", errc::kPathNotFound},  // a file is no directory
      {"A:\\NORTHVAL\\NORTH9.FLD", errc::kFileNotFound},
      {"A:\\CHKDRIVE", errc::kFileNotFound},
      {"A:\\NORTHVAL", errc::kPathFileAccessError},  // a directory is no file
      {"A:\\NORTH*.FLD", errc::kBadFileName},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codeOf([&] { files().readFile(c.path); }), c.code) << c.path;
    EXPECT_EQ(codeOf([&] { files().probeFile(c.path); }), c.code) << c.path;
  }
}

TEST_F(FileSystemTest, ComponentsMatchWhatExistsInAnyCase) {
  EXPECT_EQ(files().readFile("A:\\NORTHVAL\\NORTH1.FLD"), "field\r\n");
  EXPECT_EQ(files().readFile("a:/northval/North1.Dgt"), "digitized\r\n");
  EXPECT_EQ(files().hostPath("A:\\NORTHVAL\\NORTH1.FLD"), a / "NorthVal" / "north1.fld");
  // A new file keeps the name it is given, inside the directory as it exists.
  files().writeFile("A:\\NORTHVAL\\NORTH2.LYR", "model");
  EXPECT_EQ(ScriptedMachine::readHostFile(a / "NorthVal" / "NORTH2.LYR"), "model");
  // Replacing a file writes over the existing spelling instead of adding a second file.
  files().writeFile("A:\\NORTHVAL\\NORTH1.FLD", "new");
  EXPECT_EQ(ScriptedMachine::readHostFile(a / "NorthVal" / "north1.fld"), "new");
  EXPECT_FALSE(fs::exists(a / "NorthVal" / "NORTH1.FLD") &&
               !fs::equivalent(a / "NorthVal" / "NORTH1.FLD", a / "NorthVal" / "north1.fld"));
}

TEST_F(FileSystemTest, DirectoriesAreMadeRemovedAndRefusedWhenPresent) {
  files().makeDirectory("A:\\LAKESIDE");
  EXPECT_TRUE(fs::is_directory(a / "LAKESIDE"));
  EXPECT_EQ(codeOf([&] { files().makeDirectory("A:\\lakeside"); }), errc::kPathFileAccessError);
  EXPECT_EQ(codeOf([&] { files().makeDirectory("A:\\TOP.TXT"); }), errc::kPathFileAccessError);
  EXPECT_EQ(codeOf([&] { files().makeDirectory("A:\\NONE\\SUB"); }), errc::kPathNotFound);
  EXPECT_EQ(codeOf([&] { files().removeDirectory("A:\\NORTHVAL"); }), errc::kPathFileAccessError);
  files().removeDirectory("A:\\LAKESIDE");
  EXPECT_FALSE(fs::exists(a / "LAKESIDE"));
  EXPECT_EQ(codeOf([&] { files().removeDirectory("A:\\LAKESIDE"); }), errc::kPathNotFound);
}

TEST_F(FileSystemTest, DriveRelativePathsFollowTheCurrentDirectory) {
  files().changeDirectory("A:\\northval");
  EXPECT_EQ(files().readFile("A:NORTH1.FLD"), "field\r\n");
  EXPECT_EQ(files().readFile("A:..\\TOP.TXT"), "top");
  EXPECT_EQ(files().readFile("A:\\TOP.TXT"), "top");  // an absolute path ignores it
  EXPECT_EQ(names(files().list("A:*.DGT")), std::vector<std::string>{"NORTH1.DGT"});
  // Changing to a missing directory fails and keeps the current one.
  EXPECT_EQ(codeOf([&] { files().changeDirectory("A:\\NONE"); }), errc::kPathNotFound);
  EXPECT_EQ(files().readFile("A:NORTH1.FLD"), "field\r\n");
  // Remapping the drive starts again at its root.
  m.addDrive('A', "floppy");
  EXPECT_EQ(files().readFile("A:TOP.TXT"), "top");
}

TEST_F(FileSystemTest, DotDotNeverClimbsAboveTheDrive) {
  ScriptedMachine::writeHostFile(m.root() / "outside.txt", "secret");
  EXPECT_EQ(files().readFile("A:\\..\\..\\TOP.TXT"), "top");
  EXPECT_EQ(codeOf([&] { files().readFile("A:\\..\\OUTSIDE.TXT"); }), errc::kFileNotFound);
  files().changeDirectory("A:\\NORTHVAL");
  EXPECT_EQ(codeOf([&] { files().readFile("A:..\\..\\OUTSIDE.TXT"); }), errc::kFileNotFound);
  EXPECT_EQ(files().hostPath("A:\\NORTHVAL\\..\\..\\.."), a);
}

TEST_F(FileSystemTest, ListingMatchesWildcardsAndShowsOnlyOpenableNames) {
  fs::path dir = a / "NorthVal";
  for (const char* name : {"north2.fld", ".hidden.fld", ".FLD", "long-name1.fld", "two.dots.fld",
                           "blank x.fld", "under_s.fld", "N3.FLDX", "NOEXT", "N-4.FLD",
                           "caf\xc3\xa9.fld", "plus+1.fld", "semi;1.fld", "sq[1].fld"})
    ScriptedMachine::writeHostFile(dir / name, "x");
  fs::create_directories(dir / "Sub.FLD");
  fs::create_directories(dir / ".git");
  struct Case {
    const char* pattern;
    std::vector<std::string> want;
  } cases[] = {
      {"A:\\NORTHVAL\\*.FLD", {"N-4.FLD", "Sub.FLD", "north1.fld", "north2.fld", "under_s.fld"}},
      {"A:\\NORTHVAL\\NORTH?.*", {"NORTH1.DGT", "north1.fld", "north2.fld"}},
      {"A:\\NORTHVAL\\*", {"NOEXT"}},
      {"A:\\NORTHVAL\\*.*",
       {"N-4.FLD", "NOEXT", "NORTH1.DGT", "Sub.FLD", "north1.fld", "north2.fld", "under_s.fld"}},
      {"a:\\northval\\n*.dgt", {"NORTH1.DGT"}},
      {"A:\\NOWHERE\\*.*", {}},
      {"Q:\\*.*", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(files().list(c.pattern)), c.want) << c.pattern;
  for (const DirectoryEntry& e : files().list("A:\\NORTHVAL\\*.*")) {
    bool directory = e.name == "Sub.FLD";
    EXPECT_EQ((e.attributes & attr::kDirectory) != 0, directory) << e.name;
  }
  std::vector<DirectoryEntry> top = files().list("A:\\*.*");
  auto survey = std::find_if(top.begin(), top.end(), [](auto& e) { return e.name == "NorthVal"; });
  ASSERT_NE(survey, top.end());
  EXPECT_EQ(survey->attributes, attr::kDirectory);
}

TEST(FileSystemNames, ShortNames) {
  for (const char* good : {"A", "NORTH1.FLD", "ABCDEFGH.ABC", "N-4.F", "CHKDRIVE", "A_B.FLD",
                           "!#$%&'()", "@^_`{}~-.!#$", "(1).{~}"})
    EXPECT_TRUE(FileSystem::validShortName(good)) << good;
  for (const char* bad : {"",
                          ".FLD",
                          "ABCDEFGHI",
                          "A.ABCD",
                          "A.",
                          "a.fld",
                          "A B.FLD",
                          "A.B.C",
                          "A+B.FLD",
                          "A,B",
                          "A;B",
                          "A=B",
                          "A[B]",
                          "A\\B",
                          "A/B",
                          "A*",
                          "A?",
                          "A\"B",
                          "\xc3\x89T\xc3\x89.FLD",
                          "A\x7f",
                          "A\tB",
                          "A.F D"})
    EXPECT_FALSE(FileSystem::validShortName(bad)) << bad;
}

// A file longer than one read of the host, and not a whole number of them, reads back whole: the
// read that refuses to wait on odd files does not end early on a regular one.
TEST_F(FileSystemTest, ALongFileReadsBackWhole) {
  std::string contents;
  for (int i = 0; contents.size() < 200003; ++i) contents += std::to_string(i) + "\r\n";
  contents.resize(200003);
  ScriptedMachine::writeHostFile(a / "NorthVal" / "LONG.FLD", contents);
  const std::string read = files().readFile("A:\\NORTHVAL\\LONG.FLD");
  ASSERT_EQ(read.size(), contents.size());
  EXPECT_TRUE(read == contents);
}

// What is not a regular file is never listed as a file nor opened for reading: a read or a probe
// refuses it at once, with "not found" (a loop of links: a bad name).
TEST_F(FileSystemTest, NamesThatAreNoRegularFileAreRefusedWithoutWaiting) {
  using testing_support::OddKind;
  fs::path dir = a / "NorthVal";
  for (OddKind kind : testing_support::AllOddKinds()) {
    SCOPED_TRACE(testing_support::OddKindName(kind));
    fs::path odd = dir / "ODD.FLD";
    fs::remove(dir / "ODD.FLD-loop");
    fs::remove(odd);
    testing_support::MakeOddEntry(odd, kind);
    std::vector<fs::path> fifos;
    if (kind == OddKind::kFifo) fifos.push_back(odd);
    const int want = kind == OddKind::kLinkLoop ? errc::kBadFileName : errc::kFileNotFound;
    int read = -1;
    int probed = -1;
    std::vector<std::string> listed;
    ASSERT_TRUE(testing_support::FinishesWithin(
        std::chrono::seconds(5),
        [&] {
          read = codeOf([&] { files().readFile("A:\\NORTHVAL\\ODD.FLD"); });
          probed = codeOf([&] { files().probeFile("A:\\NORTHVAL\\odd.fld"); });
          listed = names(files().list("A:\\NORTHVAL\\*.FLD"));
        },
        fifos))
        << "a read waited on the entry";
    EXPECT_EQ(read, want);
    EXPECT_EQ(probed, want);
    EXPECT_EQ(listed, std::vector<std::string>{"north1.fld"});
  }
  // Links that end at a regular file or a directory are what they lead to.
  fs::remove(dir / "ODD.FLD");
  fs::create_symlink(dir / "north1.fld", dir / "LINKED.FLD");
  fs::create_symlink(dir, a / "LINKDIR");
  EXPECT_EQ(files().readFile("A:\\NORTHVAL\\LINKED.FLD"), "field\r\n");
  EXPECT_EQ(names(files().list("A:\\NORTHVAL\\*.FLD")),
            (std::vector<std::string>{"LINKED.FLD", "north1.fld"}));
  std::vector<DirectoryEntry> top = files().list("A:\\LINK*.*");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].attributes, attr::kDirectory);
  EXPECT_EQ(codeOf([&] { files().readFile("A:\\LINKDIR"); }), errc::kPathFileAccessError);
}

// Entries whose names differ only in case are listed once, under the spelling that opening the
// capitalised name reads: the capitals themselves when they exist, else the first spelling in
// character-code order. A name typed in another spelling that exists opens that one.
TEST_F(FileSystemTest, NamesDifferingOnlyInCaseAreListedOnceAndOpenTheListedFile) {
  fs::path dir = a / "NorthVal";
  ScriptedMachine::writeHostFile(dir / "xtdup.fld", "small");
  ScriptedMachine::writeHostFile(dir / "XTDUP.FLD", "capitals");
  ScriptedMachine::writeHostFile(dir / "xtTwo.fld", "mixed small");
  ScriptedMachine::writeHostFile(dir / "XTtwo.fld", "mixed capitals first");
  ScriptedMachine::writeHostFile(dir / "xttwo.FLD", "as typed");
  EXPECT_EQ(names(files().list("A:\\NORTHVAL\\XT*.FLD")),
            (std::vector<std::string>{"XTDUP.FLD", "XTtwo.fld"}));
  EXPECT_EQ(files().readFile("A:\\NORTHVAL\\XTDUP.FLD"), "capitals");
  EXPECT_EQ(files().readFile("A:\\NORTHVAL\\XTTWO.FLD"), "mixed capitals first");
  EXPECT_EQ(files().readFile("A:\\NORTHVAL\\xtdup.fld"), "small");
  EXPECT_EQ(files().readFile("A:\\NORTHVAL\\xttwo.FLD"), "as typed");
  EXPECT_EQ(files().readFile("A:\\NORTHVAL\\Xtdup.fld"), "capitals");

  // The spelling chosen decides: when it is no file to read, the name is not listed and is
  // refused, even though another spelling is a file.
  fs::remove(dir / "XTDUP.FLD");
  testing_support::MakeOddEntry(dir / "XTDUP.FLD", testing_support::OddKind::kBrokenLink);
  EXPECT_EQ(names(files().list("A:\\NORTHVAL\\XT*.FLD")), (std::vector<std::string>{"XTtwo.fld"}));
  EXPECT_EQ(codeOf([&] { files().readFile("A:\\NORTHVAL\\XTDUP.FLD"); }), errc::kFileNotFound);

  // Directories too: the path goes through the spelling chosen.
  ScriptedMachine::writeHostFile(a / "northval" / "north1.fld", "other directory");
  EXPECT_EQ(files().readFile("A:\\NORTHVAL\\NORTH1.FLD"), "field\r\n");  // "NorthVal" < "northval"
  std::vector<DirectoryEntry> top = files().list("A:\\NORTH*.*");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].name, "NorthVal");
}

TEST(FileSystemErrors, HostFailuresMapToCodes) {
  struct Case {
    int error;
    int code;
  } cases[] = {
      {ENOSPC, errc::kDiskFull},
      {EDQUOT, errc::kDiskFull},
      {EACCES, errc::kPermissionDenied},
      {EPERM, errc::kPermissionDenied},
      {EROFS, errc::kPermissionDenied},
      {ENOENT, errc::kPathNotFound},
      {ENOTDIR, errc::kPathNotFound},
      {EEXIST, errc::kPathFileAccessError},
      {ENOTEMPTY, errc::kPathFileAccessError},
      {ENAMETOOLONG, errc::kBadFileName},
      {ELOOP, errc::kBadFileName},
      {EIO, errc::kDeviceIoError},
  };
  for (const Case& c : cases) EXPECT_EQ(FileSystem::codeForErrno(c.error), c.code) << c.error;
}

// A failed write must leave the earlier file exactly as it was and no temporary file behind.
TEST_F(FileSystemTest, FailedWriteLeavesTheOldFileWhole) {
  fs::path dir = a / "NorthVal";
  std::string old = "field\r\n";
  for (int code : {errc::kDiskFull, errc::kPermissionDenied}) {
    files().setFaultHook([code](FileOperation op, const fs::path&) {
      if (op == FileOperation::kWrite) throw MachineError(code, "injected");
    });
    EXPECT_EQ(codeOf([&] { files().writeFile("A:\\NORTHVAL\\NORTH1.FLD", "half a sounding"); }),
              code);
    EXPECT_EQ(ScriptedMachine::readHostFile(dir / "north1.fld"), old);
    EXPECT_EQ(codeOf([&] { files().writeFile("A:\\NORTHVAL\\NEW.FLD", "x"); }), code);
    EXPECT_FALSE(fs::exists(dir / "NEW.FLD"));
    int entries = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
      (void)e;
      ++entries;
    }
    EXPECT_EQ(entries, 2) << "a temporary file was left behind";
  }
  files().setFaultHook({});
  files().writeFile("A:\\NORTHVAL\\NORTH1.FLD", "after");
  EXPECT_EQ(ScriptedMachine::readHostFile(dir / "north1.fld"), "after");
}

TEST_F(FileSystemTest, FaultHookSeesEveryOperationWithItsHostPath) {
  std::vector<std::pair<FileOperation, fs::path>> seen;
  files().setFaultHook([&](FileOperation op, const fs::path& p) { seen.emplace_back(op, p); });
  files().readFile("A:\\NORTHVAL\\NORTH1.FLD");
  files().makeDirectory("A:\\NEW");
  files().changeDirectory("A:\\NEW");
  files().list("A:\\NORTHVAL\\*.*");
  files().removeDirectory("A:\\NEW");
  using Op = FileOperation;
  std::vector<std::pair<FileOperation, fs::path>> want{
      {Op::kRead, a / "NorthVal" / "north1.fld"}, {Op::kMakeDirectory, a / "NEW"},
      {Op::kChangeDirectory, a / "NEW"},          {Op::kList, a / "NorthVal"},
      {Op::kRemoveDirectory, a / "NEW"},
  };
  EXPECT_EQ(seen, want);
}

}  // namespace
}  // namespace platform
