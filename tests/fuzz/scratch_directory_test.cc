// Where the fuzzers put their scratch machine: the first place a directory can be made in, and
// otherwise a message naming every place tried and why it failed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "support/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzScratchDirectory, TakesTheFirstWritablePlaceAndNamesEveryFailure) {
  const fs::path base =
      fs::temp_directory_path() / ("keltra-scratch-test-" + std::to_string(::getpid()));
  fs::create_directories(base / "writable");
  std::ofstream(base / "a-file") << "not a directory";
  const std::string writable = (base / "writable").string();
  const std::string file = (base / "a-file").string();
  const std::string missing = (base / "missing").string();

  fuzz::ScratchChoice choice = fuzz::ChooseScratchDirectory({missing, file, writable});
  EXPECT_EQ(choice.directory, writable);
  EXPECT_EQ(choice.failure, "");
  EXPECT_TRUE(fs::is_empty(base / "writable")) << "the probe directory is left behind";

  choice = fuzz::ChooseScratchDirectory({missing, file});
  EXPECT_EQ(choice.directory, "");
  EXPECT_EQ(choice.failure, "no writable temporary directory (" + missing +
                                ": No such file or directory; " + file + ": Not a directory)");
  fs::remove_all(base);
}

}  // namespace
