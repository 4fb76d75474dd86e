#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace platform {

/// What the command line says about a program: its name, what it is for and where its files go.
struct ProgramDescription {
  std::string_view name;   // as typed: "keltra"
  std::string_view about;  // what the program is, a paragraph of lines under 80 columns
  std::string_view files;  // where its files go, indented lines
};

/// The version of both programs.
std::string_view ProgramVersion();

/// The --help text: usage, what the program is, the environment variables and the files.
std::string HelpText(const ProgramDescription& program);

/// Answers the arguments (without the program's name): --help and --version print to `out` and
/// end with 0; any other argument is refused with one line on `err` and 2. Nothing, when there is
/// no argument and the program is to run.
std::optional<int> AnswerCommandLine(const std::vector<std::string>& arguments,
                                     const ProgramDescription& program, std::ostream& out,
                                     std::ostream& err);

/// The programs' main: answers the command line, refuses settings that are not valid and a
/// terminal type that cannot show the screens (one line on standard error, status 2), and
/// otherwise runs `run` in the terminal (RunInTerminal).
int RunFromCommandLine(int argc, char** argv, const ProgramDescription& program,
                       int (*run)(Machine&));

}  // namespace platform
