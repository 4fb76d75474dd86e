/*
 * Parses the arguments, runs the one action they name and returns that action's result as the exit
 * status. Parsing has a try block of its own, so that a usage error ends with status 2 and the
 * usage text, while an exception out of an action ends with status 1 and its message alone. The
 * signal handling is set up between the two, before any action starts.
 */
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/temporary_files.h"
#include "platform/terminal/command_line.h"
#include "survey/command_line.h"
#include "survey/files/text_encoding.h"
#include "survey/interpret_command.h"
#include "survey/report_command.h"
#include "survey/section_command.h"

int main(int argc, char** argv) {
  // The program's own name, argv[0], is left out.
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  survey::CommandLine line;
  try {
    line = survey::ParseCommandLine(arguments);
  } catch (const survey::UsageError& error) {
    std::cerr << survey::kProgramName << ": " << survey::PrintableName(error.what()) << "\n"
              << survey::UsageText();
    return 2;
  }
  // A signal removes the temporary file of a save under way and says how far the run got.
  platform::RemoveTemporaryFilesOnSignals(survey::ReportInterruptedRun);
  try {
    switch (line.action) {
      case survey::CommandLine::Action::kHelp: std::cout << survey::HelpText(); return 0;
      case survey::CommandLine::Action::kVersion:
        std::cout << survey::kProgramName << " " << platform::ProgramVersion() << "\n";
        return 0;
      case survey::CommandLine::Action::kInterpret:
        return survey::RunInterpret(line.interpret, std::cout, std::cerr,
                                    platform::StandardErrorIsTerminal(),
                                    platform::StandardOutputColumns());
      case survey::CommandLine::Action::kSection:
        return survey::RunSection(line.section, std::cerr);
      case survey::CommandLine::Action::kReport:
        return survey::RunReport(line.report, std::cerr, platform::StandardErrorIsTerminal());
    }
  } catch (const std::exception& error) {
    std::cerr << survey::kProgramName << ": " << survey::PrintableName(error.what()) << "\n";
    return 1;
  }
  // Reached only when the action matches no case above, since each case returns.
  return 1;
}
