/*
 * Handles a program's start in a fixed order: arguments first, then settings, then the terminal
 * type, and last the program itself. Each earlier stage can end the start with its own status, so
 * --help and --version work even when a setting is not allowed.
 */
#include "platform/terminal/command_line.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "platform/settings.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_type.h"
#include "platform/version.h"

namespace platform {

namespace {

constexpr char kEnvironment[] = R"(Environment:
  KELTRA_DRIVES    the drive letters and their directories, for example
                   "A=/media/floppy;C=/home/me/surveys" (default "C=.", the current directory)
  KELTRA_DISPLAY   the graphics the machine has: E (all modes, the default), M (monochrome and
                   two-colour), C (two-colour) or N (none)
  KELTRA_GRAPHICS  how the terminal shows graphics: auto (the default), pixels or cells
  KELTRA_PRINTER   the file the printer appends to (default "printer.txt"), or "|COMMAND" to
                   send each listing and each screen dump (as PNG) to COMMAND's standard input,
                   for example "|lp -d office"
A value that is not allowed ends the program at once with a message (status 2).
)";

}  // namespace

std::string_view ProgramVersion() { return kVersion; }

std::string HelpText(const ProgramDescription& program) {
  std::string text = "Usage: " + std::string(program.name) + " [--help | --version]\n\n";
  text += program.about;
  text += "\n";
  text += kEnvironment;
  text += "\nFiles:\n";
  text += program.files;
  text += "\nSee " + std::string(program.name) + "(1).\n";
  return text;
}

// Writes to the streams it is given and leaves ending the process to the caller; an empty result,
// unlike status 0, means that the program should go on.
std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments,
                                     const ProgramDescription& program, std::ostream& out,
                                     std::ostream& err) {
  if (arguments.empty()) return std::nullopt;
  if (arguments.size() == 1 && arguments[0] == "--help") {
    out << HelpText(program);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out << program.name << ' ' << ProgramVersion() << '\n';
    return 0;
  }
  // Names the argument that is really in the way: for "--help extra" that is "extra". Index 1
  // exists in that case, because a lone --help or --version has already returned.
  const std::string& refused =
      arguments[0] == "--help" || arguments[0] == "--version" ? arguments[1] : arguments[0];
  err << program.name << ": " << QuotedSetting(refused)
      << " is not an argument it takes; it takes none, or --help or --version\n";
  return 2;
}

int RunFromCommandLine(int argc, char** argv, const ProgramDescription& program,
                       int (*run)(Machine&)) {
  // With argc 0 there is no program name to skip, and the range is empty rather than reversed.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (std::optional<int> status = AnswerCommandLine(arguments, program, std::cout, std::cerr))
    return *status;
  std::string problem = SettingsProblem([](const char* name) { return std::getenv(name); });
  // Off a terminal there is no terminal type to judge; RunInTerminal says so.
  if (problem.empty() && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO))
    problem = TerminalTypeProblem(std::getenv("TERM"));
  // Just one problem is reported per start: the terminal type is not examined until the settings
  // pass.
  if (!problem.empty()) {
    std::cerr << program.name << ": " << problem << '\n';
    return 2;
  }
  return RunInTerminal(program.name, run);
}

}  // namespace platform
