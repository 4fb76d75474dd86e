/*
 * Checks how the command line, the KELTRA_ variables and TERM are judged and how each refusal is
 * worded. Ask and ProblemWith stand string streams and a map in for the real output and
 * environment, so a case is set up by its arguments alone. For settings and terminal types an
 * empty string means nothing is wrong. Refusals are matched by their beginning and a telling part,
 * which leaves the rest of the wording free to change.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/terminal/command_line.h"
#include "platform/terminal/terminal_type.h"

namespace platform {
namespace {

constexpr ProgramDescription kProgram{"prog", "PROG does a thing.\n", "  It writes here.\n"};

// An empty status means the program is to run; a number is the status to end with. The two streams
// are kept apart so that a text on the wrong one is noticed.
struct Answer {
  std::optional<int> status;
  std::string out, err;
};

Answer Ask(std::vector<std::string> arguments) {
  std::ostringstream out, err;
  Answer a;
  a.status = AnswerCommandLine(arguments, kProgram, out, err);
  a.out = out.str();
  a.err = err.str();
  return a;
}

TEST(CommandLine, NoArgumentRunsTheProgram) {
  Answer a = Ask({});
  EXPECT_FALSE(a.status.has_value());
  EXPECT_EQ(a.out + a.err, "");
}

TEST(CommandLine, HelpTellsWhatTheProgramIsItsEnvironmentAndFiles) {
  Answer a = Ask({"--help"});
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.err, "");
  // rfind from position 0 can match only at the very start, so text ahead of the usage line fails.
  EXPECT_EQ(a.out.rfind("Usage: prog [--help | --version]\n", 0), 0u) << a.out;
  for (const char* part :
       {"PROG does a thing.", "KELTRA_DRIVES", "KELTRA_DISPLAY", "KELTRA_GRAPHICS",
        "KELTRA_PRINTER", "|COMMAND", "Files:\n  It writes here.", "prog(1)"})
    EXPECT_NE(a.out.find(part), std::string::npos) << part;
  // getline drops the newline, so the limit of 100 counts a line's own bytes.
  std::istringstream lines(a.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;
}

TEST(CommandLine, VersionIsOneLine) {
  Answer a = Ask({"--version"});
  ASSERT_EQ(a.status, 0);
  EXPECT_EQ(a.out, "prog " + std::string(ProgramVersion()) + "\n");
  // The comparison above would also hold for an empty version, with "prog " and a newline on both
  // sides.
  EXPECT_FALSE(ProgramVersion().empty());
}

TEST(CommandLine, AnyOtherArgumentIsRefusedInOneLineWithStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    // The argument the message must blame, in quotes. After a good first option it is the second
    // one, and a newline inside it shows as "?".
    std::string named;
  } cases[] = {
      {{"-h"}, "\"-h\""},
      {{"--helpme"}, "\"--helpme\""},
      {{"FILE.LYR"}, "\"FILE.LYR\""},
      {{""}, "\"\""},
      {{"--help", "--version"}, "\"--version\""},
      {{"--version", "x"}, "\"x\""},
      {{"a\nb"}, "\"a?b\""},
  };
  for (const Case& c : cases) {
    Answer a = Ask(c.arguments);
    EXPECT_EQ(a.status, 2) << c.named;
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err.rfind("prog: " + c.named + " ", 0), 0u) << a.err;
    // The first newline must also be the last character. An empty text would pass here, since npos
    // equals 0 - 1, but the check above already fails it.
    EXPECT_EQ(a.err.find('\n'), a.err.size() - 1) << a.err;
  }
}

// Gives nullptr for a name not in the map, as getenv does, so an unset variable stays distinct
// from an empty one. The pointers lead into the parameter, which outlives the call that reads
// them.
std::string ProblemWith(std::map<std::string, std::string> environment) {
  return SettingsProblem([&](const char* name) -> const char* {
    auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
  });
}

TEST(Settings, UnsetVariablesAndAllowedValuesAreFine) {
  EXPECT_EQ(ProblemWith({}), "");
  for (const char* display : {"E", "M", "C", "N"})
    for (const char* graphics : {"auto", "pixels", "cells"})
      EXPECT_EQ(ProblemWith({{"KELTRA_DISPLAY", display}, {"KELTRA_GRAPHICS", graphics}}), "");
  // Spaces around an entry, small letters, a space within a path and a closing ";" are all
  // allowed.
  for (const char* drives :
       {"C=.", "A=/media/floppy;C=/home/me/surveys", " a=/x ; c=. ;", "C=/a b"})
    EXPECT_EQ(DrivesSettingProblem(drives), "") << drives;
  // Unlike the display and graphics settings, an empty printer value is accepted.
  for (const char* printer : {"", "printer.txt", "/dev/lp0", "|lp -d office", "| cat >> out"})
    EXPECT_EQ(PrinterSettingProblem(printer), "") << printer;
}

TEST(Settings, AValueNotAllowedIsNamedWithWhatIsAllowed) {
  // Drive letters are compared without regard to case, so "C=.;c=/tmp" repeats C, whereas a
  // display of "e" is refused.
  struct Case {
    const char* variable;
    const char* value;
    const char* allowed;  // a part of what the message says is allowed
  } cases[] = {
      {"KELTRA_DISPLAY", "X", "E (all graphics modes), M"},
      {"KELTRA_DISPLAY", "e", "or N (none)"},
      {"KELTRA_DISPLAY", "", "must be E"},
      {"KELTRA_DISPLAY", "EM", "must be E"},
      {"KELTRA_GRAPHICS", "sixel", "auto, pixels or cells"},
      {"KELTRA_GRAPHICS", "", "auto, pixels or cells"},
      {"KELTRA_GRAPHICS", "Cells", "auto, pixels or cells"},
      {"KELTRA_DRIVES", "", "a letter, \"=\" and a directory"},
      {"KELTRA_DRIVES", ";", "a letter, \"=\" and a directory"},
      {"KELTRA_DRIVES", "C", "a letter, \"=\" and a directory"},
      {"KELTRA_DRIVES", "C=", "a letter, \"=\" and a directory"},
      {"KELTRA_DRIVES", "1=/tmp", "a letter, \"=\" and a directory"},
      {"KELTRA_DRIVES", "CD=/tmp", "a letter, \"=\" and a directory"},
      {"KELTRA_DRIVES", "C:/tmp", "a letter, \"=\" and a directory"},
      {"KELTRA_DRIVES", "C=.;c=/tmp", "drive C twice"},
      {"KELTRA_PRINTER", "|", "\"|\" and a command"},
      {"KELTRA_PRINTER", "|  ", "\"|\" and a command"},
  };
  for (const Case& c : cases) {
    // Only one variable is set, so no other can be the one complained of.
    std::string problem = ProblemWith({{c.variable, c.value}});
    std::string named = std::string(c.variable) + " is \"" + c.value + "\"; it ";
    EXPECT_EQ(problem.rfind(named, 0), 0u) << problem;
    EXPECT_NE(problem.find(c.allowed), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
  }
}

TEST(Settings, TheFirstWrongSettingIsTheOneNamedAndAControlCharacterStaysOnTheLine) {
  // Both values are wrong. The map holds KELTRA_DRIVES first, yet graphics is named: the order of
  // the checks decides.
  std::string problem = ProblemWith({{"KELTRA_DRIVES", "x"}, {"KELTRA_GRAPHICS", "bad\nvalue"}});
  EXPECT_EQ(problem.rfind("KELTRA_GRAPHICS is \"bad?value\"", 0), 0u) << problem;
}

TEST(TerminalType, ATerminalThatCanMoveTheCursorIsAccepted) {
  for (const char* term : {"xterm-256color", "tmux-256color", "linux", "vt100"})
    EXPECT_EQ(TerminalTypeProblem(term), "") << term;
}

TEST(TerminalType, ATerminalThatCannotOrIsUnknownIsRefusedByName) {
  struct Case {
    const char* term;
    // An empty TERM and a null one get the same answer.
    const char* named;
  } cases[] = {
      {"dumb", "TERM is \"dumb\", a terminal that cannot move the cursor"},
      {"no-such-terminal-kind", "TERM is \"no-such-terminal-kind\", a terminal type that"},
      {"", "TERM is not set"},
      {nullptr, "TERM is not set"},
  };
  for (const Case& c : cases) {
    std::string problem = TerminalTypeProblem(c.term);
    EXPECT_EQ(problem.rfind(c.named, 0), 0u) << problem;
    // Each refusal must also mention a type that is itself accepted.
    EXPECT_NE(problem.find("xterm-256color"), std::string::npos) << problem;
  }
  // The judgement of one type leaves the next one's untouched.
  EXPECT_EQ(TerminalTypeProblem("xterm-256color"), "");
}

}  // namespace
}  // namespace platform
