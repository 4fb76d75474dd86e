// Files named on the command line, read and written by the drives' rules without a drive: each
// refusal's kind, no wait on what is no file, the spelling a name opens, atomic replacement.

#include "survey/files/host_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "support/odd_files.h"

namespace survey {
namespace {

namespace fs = std::filesystem;
using testing_support::OddKind;

// Runs ReadRegularHostFile and WriteHostFile against real directory entries, in a scratch
// directory that is made afresh for each test and removed after it. Tests put files in place with
// Write and look at them with Text; both use plain streams, so neither depends on the functions
// being tested. A refusal arrives as a SurveyError, which KindOfRead and the local kindOfWrite
// turn into an optional kind. An empty optional means that the call went through.
class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("host-files-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // A test that stopped while the directory was write-protected would leave entries that
    // remove_all cannot delete, so the owner's rights are given back first.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  std::string Text(const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir;
};

// Besides returning the kind, checks that every refusal carries the path as the caller gave it and
// the words that belong to its kind.
std::optional<FailureKind> KindOfRead(const fs::path& path, std::size_t largest = kMaxReadBytes) {
  try {
    ReadRegularHostFile(path, largest);
  } catch (const SurveyError& e) {
    EXPECT_EQ(e.file(), path);
    EXPECT_EQ(e.words(), KindInWords(e.kind())) << e.what();
    return e.kind();
  }
  return std::nullopt;
}

TEST_F(HostFilesTest, EachRefusalOfAReadHasItsKindAndNothingWaits) {
  Write("big.txt", std::string(100, 'x'));
  fs::create_directory(dir / "sub");
  testing_support::MakeOddEntry(dir / "pipe", OddKind::kFifo);
  testing_support::MakeOddEntry(dir / "broken", OddKind::kBrokenLink);
  testing_support::MakeOddEntry(dir / "loop", OddKind::kLinkLoop);
  testing_support::MakeOddEntry(dir / "device", OddKind::kDevice);
  const struct {
    fs::path path;
    std::optional<FailureKind> kind;
  } cases[] = {
      {dir / "missing.txt", FailureKind::kNotFound},
      {dir / "sub", FailureKind::kNotAFile},
      {dir / "pipe", FailureKind::kNotFound},
      {dir / "broken", FailureKind::kNotFound},
      {dir / "device", FailureKind::kNotFound},
      {dir / "loop", FailureKind::kBadName},
      {dir / "nowhere" / "a.txt", FailureKind::kNoDirectory},
      {dir / "a?b.txt", FailureKind::kBadName},
      {dir / "sub" / "..", FailureKind::kBadName},
      {dir / "BIG.TXT", std::nullopt},  // the one spelling there is, in any case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.string());
    std::optional<FailureKind> kind;
    // Opening a FIFO for reading normally blocks until a writer comes, so a read that opened
    // before looking would hang here; the limit turns that into a failure.
    ASSERT_TRUE(testing_support::FinishesWithin(
        std::chrono::seconds(5), [&] { kind = KindOfRead(c.path); }, {dir / "pipe"}));
    EXPECT_EQ(kind, c.kind);
  }
  // The limit is inclusive: the file has 100 bytes, so 99 refuses it and 100 reads it whole.
  EXPECT_EQ(KindOfRead(dir / "big.txt", 99), FailureKind::kTooLarge);
  EXPECT_EQ(ReadRegularHostFile(dir / "big.txt", 100), std::string(100, 'x'));
}

TEST_F(HostFilesTest, ANameOpensItsOwnSpellingElseTheFirstInCharacterOrder) {
  Write("pos.txt", "small");
  Write("POS.txt", "mixed");
  EXPECT_EQ(ReadRegularHostFile(dir / "pos.txt"), "small");
  EXPECT_EQ(ReadRegularHostFile(dir / "Pos.TXT"), "mixed");  // 'O' comes before 'o'
  // A write looks up the name as a read does: no entry is spelled Pos.TXT, so the text lands in
  // POS.txt.
  WriteHostFile(dir / "Pos.TXT", "new");
  EXPECT_EQ(Text("POS.txt"), "new");
  EXPECT_EQ(Text("pos.txt"), "small");
}

TEST_F(HostFilesTest, AWriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  Write("out.csv", "old");
  WriteHostFile(dir / "out.csv", "new contents");
  EXPECT_EQ(Text("out.csv"), "new contents");
  WriteHostFile(dir / "fresh.csv", "");
  EXPECT_TRUE(fs::is_regular_file(dir / "fresh.csv"));
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".keltra-")) << entry.path();

  auto kindOfWrite = [&](const fs::path& path) -> std::optional<FailureKind> {
    try {
      WriteHostFile(path, "x");
    } catch (const SurveyError& e) {
      return e.kind();
    }
    return std::nullopt;
  };
  fs::create_directory(dir / "sub");
  fs::create_directory_symlink(dir / "sub", dir / "linked");
  EXPECT_EQ(kindOfWrite(dir / "sub"), FailureKind::kNotAFile);
  EXPECT_EQ(kindOfWrite(dir / "linked"), FailureKind::kNotAFile);
  EXPECT_EQ(kindOfWrite(dir / "nowhere" / "t.csv"), FailureKind::kNoDirectory);
  if (::geteuid() != 0) {  // root writes anywhere
    // Only the directory loses its write permission, while out.csv stays writable itself. The
    // refusal therefore shows that replacing a file needs the right to change its directory.
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(kindOfWrite(dir / "out.csv"), FailureKind::kDenied);
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(Text("out.csv"), "new contents");
  }
}

}  // namespace
}  // namespace survey
