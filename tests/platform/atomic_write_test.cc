// Atomic writes from many threads at once: each write has a temporary name of its own, so no
// write sees another's half-written file and nothing is left behind; a signal in the middle of a
// write removes its temporary file, and one left by a process that is gone is removed later.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/scripted/scripted_machine.h"
#include "platform/temporary_files.h"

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

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicWrite, ASignalInTheMiddleOfAWriteRemovesItsTemporaryFile) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ScriptedMachine m;
    const fs::path dir = m.driveDirectory('C') / "AREA";
    fs::create_directories(dir);
    ScriptedMachine::writeHostFile(dir / "NORT1.LYR", "earlier");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The data is in the temporary file when the signal comes; nothing returns from here.
      RemoveTemporaryFilesOnSignals();
      m.files().setFaultHook([&](FileOperation op, const fs::path&) {
        if (op != FileOperation::kWrite) return;
        if (Names(dir).size() != 2) ::_exit(3);  // no temporary file beside the earlier one
        ::raise(signal);
      });
      m.files().writeFile("C:\\AREA\\NORT1.LYR", "later");
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"NORT1.LYR"}) << signal;
    EXPECT_EQ(ScriptedMachine::readHostFile(dir / "NORT1.LYR"), "earlier") << signal;
  }
}

TEST(AtomicWrite, TemporaryFilesOfProcessesThatAreGoneAreRemovedByTheNextWrite) {
  ScriptedMachine m;
  const fs::path dir = m.driveDirectory('C') / "AREA";
  fs::create_directories(dir);
  const pid_t gone = ::fork();  // a process number that was just freed
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string left = TemporaryFileName(gone, 7);
  const std::string running = TemporaryFileName(::getppid(), 7);   // a process that runs
  const std::string mine = TemporaryFileName(::getpid(), 999999);  // another thread's, perhaps
  for (const std::string& name : {left, running, mine, std::string(".keltra-x-1.tmp")})
    ScriptedMachine::writeHostFile(dir / name, "part");
  m.files().writeFile("C:\\AREA\\NORT1.LYR", "model");
  std::vector<std::string> expected{running, mine, ".keltra-x-1.tmp", "NORT1.LYR"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir), expected);
}

}  // namespace
}  // namespace platform
