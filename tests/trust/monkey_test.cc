// Monkey runs of both programs: thousands of random keys and typed lines from fixed seeds on the
// scripted machine. No run crashes, hangs or writes past an array (the sanitizer build runs the
// same seeds), and every file a run leaves on the drives is a well-formed file of its kind.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "kelsub/sounding_file.h"
#include "keltra/keltra.h"
#include "mordax/mordax.h"
#include "support/monkey.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeysPerSeed = 15000;  // the sanitizer build runs each key some ten times slower
#else
constexpr int kKeysPerSeed = 25000;
#endif
constexpr double kSecondsPerSeed = 120;  // far above a normal run: only a hang takes this long
const std::uint64_t kSeeds[] = {1, 2, 3, 4, 5, 6};

// Reports the figures of a program's runs once all seeds are done.
struct Tally {
  const char* program;
  std::size_t keys = 0;
  int runs = 0;
  int files = 0;
  int models = 0;
  ~Tally() {
    std::printf("monkey %s: %zu keys read in %d runs over %zu seeds, %d files checked (%d LYR)\n",
                program, keys, runs, std::size(kSeeds), files, models);
  }
};

TEST(Monkey, KeltraNeverCrashesOrHangsAndLeavesOnlyWellFormedFiles) {
  Tally tally{"KELTRA"};
  for (std::uint64_t seed : kSeeds) {
    platform::ScriptedMachine m;
    m.addDrive('A', "A", false);  // a drive without its disk
    m.addDrive('B', "B");
    // A survey area saved before, so that loading and the file list find something.
    m.files().makeDirectory("C:\\NORTHVAL");
    keltra::PointArray a{}, rho{};
    for (int i = 1; i <= 12; ++i) {
      a[i] = static_cast<float>(i * i);
      rho[i] = 100.0f + static_cast<float>(10 * i);
    }
    kelsub::WriteSoundingFile(m.files(), "C:\\NORTHVAL\\NORT1.FLD", "NORTH VALLEY 1", "FEET", a,
                              rho, 12);
    kelsub::WriteSoundingFile(m.files(), "C:\\NORTHVAL\\NORT2.DGT", "NORTH VALLEY 2", "METERS", a,
                              rho, 12);

    monkey::PushScript(m, monkey::Program::kKeltra, seed, kKeysPerSeed);
    const monkey::RunResult r = monkey::Drive(m, keltra::Run, kSecondsPerSeed);
    EXPECT_EQ(r.failure, "") << "seed " << seed << "\n" << m.dump();
    EXPECT_GT(r.keys, static_cast<std::size_t>(kKeysPerSeed) * 9 / 10) << "seed " << seed;
    int checked = 0;
    for (const std::string& p : monkey::CheckFiles(m, checked))
      ADD_FAILURE() << "seed " << seed << ": " << p;
    EXPECT_GE(checked, 2);
    tally.keys += r.keys;
    tally.runs += r.runs;
    tally.files += checked;
    for (const auto& e : fs::recursive_directory_iterator(m.root()))
      if (e.path().extension() == ".LYR") ++tally.models;
  }
}

TEST(Monkey, MordaxNeverCrashesOrHangsAndWritesNoFile) {
  Tally tally{"MORDAX"};
  for (std::uint64_t seed : kSeeds) {
    platform::ScriptedMachine m;
    m.addDrive('A', "A", false);
    const fs::path north = m.driveDirectory('C') / "NORTH";
    fs::create_directories(north);
    fs::create_directories(m.driveDirectory('C') / "EMPTY");
    keltra::LayeredModel model;
    model.layerCount = 3;
    model.layerDepths = {0, 2, 10, 99999};
    model.layerResistivities = {0, 10, 100, 1000};
    kelsub::WriteLayeredModelFile(m.files(), "C:\\NORTH\\NORT1.LYR", "NORTH VALLEY 1", "METERS",
                                  model);
    model.layerResistivities = {0, 100, 10, 100};
    kelsub::WriteLayeredModelFile(m.files(), "C:\\NORTH\\NORT2.LYR", "NORTH VALLEY 2", "FEET",
                                  model);
    m.writeHostFile(north / "NORT3.LYR", "T\r\nMETERS\r\n 2 \r\n 2 10\r\n");  // ends inside a layer
    if (seed % 2 == 0) m.writeHostFile(m.driveDirectory('C') / "contval.dat", "10\r\n30\r\n20\r\n");
    const std::string before1 = m.readHostFile(north / "NORT1.LYR");

    monkey::PushScript(m, monkey::Program::kMordax, seed, kKeysPerSeed);
    const monkey::RunResult r = monkey::Drive(m, mordax::Run, kSecondsPerSeed);
    EXPECT_EQ(r.failure, "") << "seed " << seed << "\n" << m.dump();
    EXPECT_GT(r.keys, static_cast<std::size_t>(kKeysPerSeed) * 9 / 10) << "seed " << seed;
    EXPECT_EQ(m.readHostFile(north / "NORT1.LYR"), before1);
    fs::remove(north / "NORT3.LYR");  // placed damaged on purpose
    int checked = 0;
    for (const std::string& p : monkey::CheckFiles(m, checked))
      ADD_FAILURE() << "seed " << seed << ": " << p;
    EXPECT_EQ(checked, 2) << "MORDAX only reads";
    tally.keys += r.keys;
    tally.runs += r.runs;
    tally.files += checked;
  }
}

}  // namespace
