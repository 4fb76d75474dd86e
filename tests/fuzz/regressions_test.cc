// Replays the fuzz corpus and every input that once broke a reader's rule through its target.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(TEST_SOURCE_DIR) / "fuzz";

TEST(FuzzRegressions, EveryKeptInputFollowsTheRules) {
  fuzz::Bench bench;
  int replayed = 0;
  for (const char* kind : {"corpus", "regressions"}) {
    for (const fuzz::Target& target : fuzz::Targets()) {
      const fs::path dir = kFuzzDir / kind / target.name;
      if (!fs::is_directory(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        EXPECT_EQ(target.run(bench, input), "") << entry.path();
        ++replayed;
      }
    }
  }
  // The corpus is part of the tree: finding none means the folder moved, not that all is well.
  EXPECT_GE(replayed, 4) << "no fuzz inputs under " << kFuzzDir;
}

}  // namespace
