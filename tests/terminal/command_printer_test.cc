#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/scripted/scripted_machine.h"
#include "platform/terminal/host_devices.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A directory of its own; each run of the printer command writes one file there.
class CommandPrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "keltra-print-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // The command that keeps each run's input as a file of its own.
  std::string KeepEachRun() const {
    return "f=$(mktemp '" + dir.string() + "/run.XXXXXX') && cat > \"$f\"";
  }
  // What each run received, in the order the runs were made.
  std::vector<std::string> Runs() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
      return fs::last_write_time(a) < fs::last_write_time(b);
    });
    std::vector<std::string> runs;
    for (const fs::path& file : files) runs.push_back(ScriptedMachine::readHostFile(file));
    return runs;
  }
  static int CodeOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const MachineError& e) {
      return e.code();
    }
    return 0;
  }

  fs::path dir;
};

TEST_F(CommandPrinterTest, EachListingIsOneRunOfTheCommandWithItsLines) {
  CommandPrinter printer(KeepEachRun());
  printer.printLine("");
  printer.printLine("              NORTH VALLEY 12  (FIELD DATA)");
  printer.printLine("   1.00   10.00");
  EXPECT_TRUE(Runs().empty());  // nothing runs before the listing ends
  printer.endListing();
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0], "\n              NORTH VALLEY 12  (FIELD DATA)\n   1.00   10.00\n");
  printer.endListing();  // an end with no line in between makes no run
  EXPECT_EQ(Runs().size(), 1u);
  printer.printLine("second");
  printer.endListing();
  ASSERT_EQ(Runs().size(), 2u);
  EXPECT_EQ(Runs()[1], "second\n");
}

TEST_F(CommandPrinterTest, AScreenDumpIsARunOfItsOwnHoldingAPngPicture) {
  ScriptedMachine m;
  m.console().setMode(DisplayMode::kEga);
  m.console().screen().framebuffer().line(10, 10, 600, 300, kBrightWhite);
  CommandPrinter printer(KeepEachRun());
  printer.printLine("a listing not yet ended");
  printer.printScreen(m.screen());
  std::vector<std::string> runs = Runs();
  ASSERT_EQ(runs.size(), 2u);  // the listing first, then the picture
  EXPECT_EQ(runs[0], "a listing not yet ended\n");
  EXPECT_EQ(runs[1].substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_GT(runs[1].size(), 1000u);
  // As the dumps beside a printer file: the 4:3 picture, 640 x 480 in the header.
  EXPECT_EQ(runs[1].substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));
}

TEST_F(CommandPrinterTest, ACommandThatFailsIsADeviceFaultAndItsListingIsNotKept) {
  struct Case {
    std::string command;
    int code;
  } cases[] = {
      {"cat > /dev/null; exit 3", errc::kDeviceFault},
      {"exit 1", errc::kDeviceFault},
      {"no-such-printer-command-here", errc::kDeviceFault},  // the shell's 127
      {"cat > '" + dir.string() + "/no/such/dir/out'", errc::kDeviceFault},
      {"kill -9 $$", errc::kDeviceFault},
  };
  for (const Case& c : cases) {
    CommandPrinter printer(c.command);
    printer.printLine("lost");
    EXPECT_EQ(CodeOf([&] { printer.endListing(); }), c.code) << c.command;
    ScriptedMachine m;
    EXPECT_EQ(CodeOf([&] { printer.printScreen(m.screen()); }), c.code) << c.command;
  }
  // After a refused listing the next one holds only its own lines.
  fs::path flag = dir / "fail";
  ScriptedMachine::writeHostFile(flag, "");
  CommandPrinter printer("test -e '" + flag.string() + "' && exit 1; " + KeepEachRun());
  printer.printLine("refused");
  EXPECT_EQ(CodeOf([&] { printer.endListing(); }), errc::kDeviceFault);
  fs::remove(flag);
  printer.printLine("printed");
  printer.endListing();
  EXPECT_EQ(Runs(), std::vector<std::string>{"printed\n"});
}

TEST_F(CommandPrinterTest, ACommandThatHangsIsEndedAsATimeOut) {
  CommandPrinter printer("sleep 30", 0.3);
  printer.printLine("never printed");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CodeOf([&] { printer.endListing(); }), errc::kDeviceTimeout);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // A command that never reads a dump larger than a pipe holds is ended the same way.
  CommandPrinter stuck("sleep 30", 0.3);
  ScriptedMachine m;
  m.console().setMode(DisplayMode::kEga);
  // Noise, so that the picture is far larger than a pipe holds.
  unsigned noise = 1;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      noise = noise * 1103515245u + 12345u;
      m.console().screen().framebuffer().setPixel(x, y, static_cast<std::uint8_t>(noise >> 28));
    }
  EXPECT_EQ(CodeOf([&] { stuck.printScreen(m.screen()); }), errc::kDeviceTimeout);
}

TEST_F(CommandPrinterTest, ACommandThatLeavesItsInputUnreadIsJudgedByItsStatus) {
  CommandPrinter quiet("exit 0");
  for (int i = 0; i < 5000; ++i) quiet.printLine("a long listing that the command never reads");
  EXPECT_EQ(CodeOf([&] { quiet.endListing(); }), 0);  // and no SIGPIPE ends this program
}

TEST_F(CommandPrinterTest, TheEnvironmentChoosesACommandOnlyAfterABar) {
  ::setenv("KELTRA_PRINTER", ("|" + KeepEachRun()).c_str(), 1);
  auto command = PrinterFromEnvironment();
  ASSERT_NE(dynamic_cast<CommandPrinter*>(command.get()), nullptr);
  command->printLine("through the command");
  command->endListing();
  EXPECT_EQ(Runs(), std::vector<std::string>{"through the command\n"});
  ::setenv("KELTRA_PRINTER", (dir / "printer.txt").c_str(), 1);
  auto file = PrinterFromEnvironment();
  auto* filePrinter = dynamic_cast<FilePrinter*>(file.get());
  ASSERT_NE(filePrinter, nullptr);
  EXPECT_EQ(filePrinter->file(), dir / "printer.txt");
  ::unsetenv("KELTRA_PRINTER");
}

TEST(PrintScreenWithoutDriver, TheTextRowsAreOneListing) {
  ScriptedMachine m;
  m.shell().printScreen(m.screen());
  EXPECT_EQ(m.printer().listingEnds(), std::vector<std::size_t>{25});
}

}  // namespace
}  // namespace platform
