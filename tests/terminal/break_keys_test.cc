// Ctrl-C and Ctrl-\ end the programs at once (the signals' own end, after the terminal is given
// back). A save under way is then cut short wherever it stands: the file saved must still be the
// earlier text or the new one whole, never a part of one.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/file_system.h"
#include "platform/scripted/scripted_machine.h"
#include "platform/terminal/terminal_restore.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSize = 4 << 20;  // large enough that a signal lands inside a write

// Saves the same file again and again, alternating two texts, until a signal ends the process.
[[noreturn]] void SaveForever(const fs::path& drive) {
  rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);  // Ctrl-\ would leave a core file
  InstallRestoreHandlers();
  FileSystem files({{'C', drive}}, drive);
  const std::string texts[2] = {std::string(kSize, 'a'), std::string(kSize, 'b')};
  for (int i = 0;; i ^= 1) files.writeFile("C:\\NORT12B.FLD", texts[i]);
}

TEST(BreakKeys, EndTheProgramAtOnceAndLeaveNoFileHalfWritten) {
  ScriptedMachine m;  // for its temporary drive
  const fs::path drive = m.driveDirectory('C');
  const fs::path saved = drive / "NORT12B.FLD";
  for (int signal : {SIGINT, SIGQUIT})
    for (int delayMs : {0, 1, 3, 7, 12, 20}) {
      fs::remove(saved);
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) SaveForever(drive);
      while (!fs::exists(saved)) std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      auto sent = std::chrono::steady_clock::now();
      ::kill(child, signal);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      auto took = std::chrono::steady_clock::now() - sent;
      ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << signal << " did not end the program";
      EXPECT_EQ(WTERMSIG(status), signal);
      EXPECT_LT(took, std::chrono::seconds(1)) << "the end waited for the save";
      const std::string text = ScriptedMachine::readHostFile(saved);
      EXPECT_TRUE(text == std::string(kSize, 'a') || text == std::string(kSize, 'b'))
          << "signal " << signal << " after " << delayMs << " ms left " << text.size() << " bytes";
    }
}

}  // namespace
}  // namespace platform
