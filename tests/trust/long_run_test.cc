// Two hundred soundings typed, saved, digitized, interpreted and their layering saved, one after
// the other in one run of KELTRA, as a field crew's day at the office: the memory in use stays
// the same from sounding to sounding, and every file reads back.

#include <gtest/gtest.h>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count (its header is not installed with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kelsub/sounding_file.h"
#include "keltra/keltra.h"
#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"
#include "support/monkey.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSoundings = 200;

// The keys of sounding `number`, from the units question to the next-action menu: ten points typed,
// the review, each of the three files saved under its number, no listings.
void PushSounding(platform::ScriptedMachine& m, int number) {
  m.keys("m").line(std::to_string(number)).keys("1");
  for (const char* a : {"1", "2", "3", "5", "8", "12", "20", "30", "50", "80"}) m.line(a);
  m.line("0");
  for (int j = 1; j <= 10; ++j) {
    const double rho = 100.0 * (1.0 + 0.6 * std::sin(0.7 * number + 0.5 * j));
    m.line(std::to_string(static_cast<int>(rho)));
  }
  m.line("0");
  m.keys("c");     // the edit menu: on to the review
  m.keys("yyn ");  // curve looks right, save it, keep its number, the key after "saved as"
  m.keys("n");     // no other sounding now (the next-action menu offers it)
  m.keys("n");     // no listing
  m.keys("yn ");   // save the digitized curve under the same number
  m.keys("n");     // no options
  m.keys("y");     // save the layering ...
  m.keys(" n");    // ... its key, and no listing of the results
}

// What the program has allocated and not freed: the allocator's own count (the sanitizer's
// allocator stands in for the C library's under AddressSanitizer).
std::size_t BytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

TEST(LongRun, TwoHundredSoundingsKeepTheMemoryFlatAndEveryFileReadsBack) {
  platform::ScriptedMachine m;
  std::vector<std::size_t> inUse;  // at each layering's save
  inUse.reserve(kSoundings + 1);
  int saved = 0;
  // Each sounding's keys go on the script when the one before has saved its layering, so the
  // script itself does not shrink through the run and blur the figure.
  m.files().setFaultHook([&](platform::FileOperation op, const fs::path& p) {
    if (op != platform::FileOperation::kWrite || p.extension() != ".LYR") return;
    inUse.push_back(BytesInUse());
    if (++saved < kSoundings) {
      m.keys("1");  // the next-action menu: another sounding
      PushSounding(m, saved + 1);
    }
  });
  m.keys(" c1").line("North Valley").keys("y");  // title, drive C, keyboard entry, a new area
  PushSounding(m, 1);
  EXPECT_THROW(keltra::Run(m.machine()), platform::ScriptExhausted);
  EXPECT_EQ(m.console().screenName(), "NextActionMenu");
  ASSERT_EQ(saved, kSoundings) << m.dump();

  // After the first soundings have set up what lasts (the listings' and plots' texts at their
  // longest), nothing more is kept per sounding.
  const std::size_t early = inUse[19];
  const std::size_t late = inUse[kSoundings - 1];
  std::printf("bytes in use at the layering's save: sounding 1 %zu, 20 %zu, 200 %zu\n", inUse[0],
              early, late);
  ASSERT_GT(early, 0u) << "the allocator reports no figures";
  EXPECT_LE(late, early + 4096) << "the memory grew by " << (late - early) << " bytes over "
                                << kSoundings - 20 << " soundings";

  const fs::path area = m.driveDirectory('C') / "NORTHVAL";
  for (int i = 1; i <= kSoundings; ++i) {
    const std::string base = "NORT" + std::to_string(i);
    for (const char* ext : {".FLD", ".DGT", ".LYR"})
      EXPECT_TRUE(fs::exists(area / (base + ext))) << base << ext;
    keltra::LayeredModel model;
    const auto header =
        kelsub::ReadLayeredModelFile(m.files(), "C:\\NORTHVAL\\" + base + ".LYR", model);
    EXPECT_EQ(header.title, "NORTH VALLEY " + std::to_string(i));
    EXPECT_EQ(header.unit, "METERS");
    EXPECT_EQ(model.layerCount, 16) << base;  // 1 to 80 m: 16 digitized points
  }
  int checked = 0;
  for (const std::string& problem : monkey::CheckFiles(m, checked)) ADD_FAILURE() << problem;
  EXPECT_EQ(checked, 3 * kSoundings);
}

}  // namespace
