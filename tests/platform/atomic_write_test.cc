// Atomic writes from many threads at once: each write has a temporary name of its own, so no
// write sees another's half-written file and nothing is left behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/scripted/scripted_machine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(AtomicWrite, ParallelWritersNeverShareATemporaryFile) {
  ScriptedMachine m;
  const fs::path dir = m.driveDirectory('C') / "AREA";
  fs::create_directories(dir);
  constexpr int kThreads = 8;
  constexpr int kWrites = 40;
  // Each thread has its own file system over the same directory, as the survey tool's workers do;
  // every thread writes its own files and all of them write one shared file.
  std::vector<std::thread> threads;
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      FileSystem files({{'C', m.driveDirectory('C')}}, m.driveDirectory('C'));
      for (int i = 0; i < kWrites; ++i) {
        const std::string body(1000 + 37 * t, static_cast<char>('a' + t));
        try {
          files.writeFile("C:\\AREA\\T" + std::to_string(t) + "F" + std::to_string(i) + ".LYR",
                          body);
          files.writeFile("C:\\AREA\\SHARED.LYR", body);
        } catch (const MachineError&) {
          ++failures[static_cast<std::size_t>(t)];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << t;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_NE(name.rfind(".keltra-", 0), 0u) << "left behind: " << name;
    ++files;
  }
  EXPECT_EQ(files, kThreads * kWrites + 1);
  // The shared file is one writer's whole text, never a mixture.
  const std::string shared = ScriptedMachine::readHostFile(dir / "SHARED.LYR");
  ASSERT_FALSE(shared.empty());
  const int writer = shared[0] - 'a';
  EXPECT_EQ(shared, std::string(1000 + 37 * writer, shared[0]));
}

}  // namespace
}  // namespace platform
