// Atomic writes from many threads at once: each write has a temporary name of its own, so no
// write sees another's half-written file and nothing is left behind; a signal in the middle of a
// write removes its temporary file, and one left unlocked by a process that is gone is removed
// later; the file replaced keeps its mode.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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

// A temporary file is known to be written by its lock, whichever process, container or host
// holds it: only one unlocked and older than kAbandonedAfter is taken as left behind.
TEST(AtomicWrite, OnlyUnlockedOldTemporaryFilesAreRemovedByTheNextWrite) {
  ScriptedMachine m;
  const fs::path dir = m.driveDirectory('C') / "AREA";
  fs::create_directories(dir);
  const std::string left = TemporaryFileName(999999999, 7);   // a process of no one here
  const std::string live = TemporaryFileName(1, 7);           // written in another container
  const std::string young = TemporaryFileName(999999998, 8);  // being made, not yet locked
  for (const std::string& name : {left, live, young, std::string(".keltra-x-1.tmp")})
    ScriptedMachine::writeHostFile(dir / name, "part");
  const auto old = fs::file_time_type::clock::now() - kAbandonedAfter - std::chrono::seconds(5);
  for (const std::string& name : {left, live, std::string(".keltra-x-1.tmp")})
    fs::last_write_time(dir / name, old);
  const int lock = ::open((dir / live).c_str(), O_RDONLY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  m.files().writeFile("C:\\AREA\\NORT1.LYR", "model");
  ::close(lock);
  std::vector<std::string> expected{live, young, ".keltra-x-1.tmp", "NORT1.LYR"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir), expected);
}

// A rewritten file keeps the mode of the one it replaces (a private model stays private, and
// its temporary file is never more open) and, written by root, its owner; a new file, and one
// that replaces a link, get 0644 less the umask.
TEST(AtomicWrite, TheFileReplacedKeepsItsMode) {
  ScriptedMachine m;
  const fs::path dir = m.driveDirectory('C') / "AREA";
  fs::create_directories(dir);
  auto mode = [&](const char* name) {
    struct stat status {};
    EXPECT_EQ(::lstat((dir / name).c_str(), &status), 0) << name;
    return status.st_mode & 0777;
  };
  const mode_t mask = ::umask(022);
  for (mode_t kept : {0600, 0640, 0664, 0444}) {
    ScriptedMachine::writeHostFile(dir / "NORT1.LYR", "earlier");
    ::chmod((dir / "NORT1.LYR").c_str(), kept);
    m.files().setFaultHook([&](FileOperation op, const fs::path&) {
      if (op != FileOperation::kWrite) return;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(".keltra-")) {
          EXPECT_EQ(mode(entry.path().filename().c_str()), kept) << "the temporary file";
        }
      }
    });
    m.files().writeFile("C:\\AREA\\NORT1.LYR", "later");
    EXPECT_EQ(mode("NORT1.LYR"), kept);
    EXPECT_EQ(ScriptedMachine::readHostFile(dir / "NORT1.LYR"), "later");
  }
  m.files().setFaultHook({});
  // Root's rewrite of another user's file gives it back to that user.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "NORT1.LYR").c_str(), 65534, 65534), 0);
    m.files().writeFile("C:\\AREA\\NORT1.LYR", "again");
    struct stat status {};
    ASSERT_EQ(::stat((dir / "NORT1.LYR").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
  }
  m.files().writeFile("C:\\AREA\\NORT2.LYR", "new");
  EXPECT_EQ(mode("NORT2.LYR"), 0644u);
  ScriptedMachine::writeHostFile(dir / "OUTSIDE", "outside");
  ::chmod((dir / "OUTSIDE").c_str(), 0600);
  fs::create_symlink("OUTSIDE", dir / "NORT3.LYR");
  m.files().writeFile("C:\\AREA\\NORT3.LYR", "model");
  EXPECT_EQ(mode("NORT3.LYR"), 0644u);
  EXPECT_EQ(ScriptedMachine::readHostFile(dir / "OUTSIDE"), "outside");
  ::umask(mask);
}

}  // namespace
}  // namespace platform
