#include "survey/report_command.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>

#include "platform/error.h"
#include "survey/files/host_files.h"
#include "survey/files/output_guard.h"
#include "survey/files/survey_directory.h"
#include "survey/files/text_encoding.h"
#include "survey/report/html_report.h"
#include "survey/report/report_gathering.h"
#include "survey/section_command.h"

namespace survey {

std::string ReportDate() {
  std::time_t now = std::time(nullptr);
  std::tm when{};
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  char* end = nullptr;
  const long long fixed = epoch ? std::strtoll(epoch, &end, 10) : 0;
  if (epoch && *epoch && end && *end == '\0' && fixed >= 0) {
    now = static_cast<std::time_t>(fixed);
    gmtime_r(&now, &when);
  } else {
    localtime_r(&now, &when);
  }
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &when);
  return text;
}

int RunReport(const ReportCommand& typed, std::ostream& err) {
  ReportCommand command = typed;
  command.directory = FindSurveyDirectory(typed.directory).string();
  std::error_code ec;
  if (!std::filesystem::is_directory(command.directory, ec)) {
    err << kProgramName << ": " << command.directory << " is not a directory\n" << UsageText();
    return 2;
  }
  const OutputFile output[] = {{"-o", command.output, OutputKind::kHtmlReport}};
  const InputFile read[] = {{"--positions", command.positionsPath},
                            {"--contours", command.contoursPath},
                            {"--json", command.jsonPath}};
  if (const auto why = WhyNotWriteOver(command.directory, output, read, command.force)) {
    err << kProgramName << ": " << *why << "\n";
    return 2;
  }
  // A page that cannot be written is refused before the survey is read, for the reason.
  if (const auto why = WhyNotWritable(command.output, command.directory)) {
    err << kProgramName << ": cannot write " << command.output << ": " << *why << "\n";
    return 1;
  }
  ReportInputs inputs;
  inputs.title = command.title;
  inputs.date = ReportDate();
  inputs.range = command.range;
  if (!ContourValuesFor(command.contoursPath, inputs.contours, err)) return 1;
  if (!PositionsFor(command.positionsPath, inputs.positions, err)) return 1;
  if (!command.jsonPath.empty()) {
    inputs.jsonName = std::filesystem::path(command.jsonPath).filename().string();
    std::error_code modifiedError;
    const auto modified = std::filesystem::last_write_time(command.jsonPath, modifiedError);
    if (!modifiedError) inputs.jsonModified = modified;
    try {
      inputs.interpreted = ReadInterpretationJson(command.jsonPath);
    } catch (const platform::MachineError& e) {
      err << kProgramName << ": cannot read " << command.jsonPath << ": " << ErrorInWords(e)
          << "\n";
      return 1;
    } catch (const InterpretationJsonError& e) {
      err << kProgramName << ": " << command.jsonPath << ": " << e.what() << "\n";
      return 1;
    }
  }

  if (const auto why = WhyNotReadable(command.directory)) {
    err << kProgramName << ": cannot read " << command.directory << ": " << *why << "\n";
    return 1;
  }

  const SurveyFiles files(command.directory);
  const std::string area = SurveyDirectoryName(command.directory);
  // Every file that looks like a sounding or a model but has no place in the report is named.
  for (const auto& [extensions, taken] :
       {std::pair{std::vector<std::string_view>{"FLD", "DGT"}, FindSoundings(files, area)},
        std::pair{std::vector<std::string_view>{"LYR"}, FindLayeredModels(files, area)}})
    for (const FileNotTaken& file : FilesNotTaken(command.directory, area, extensions, taken))
      err << kProgramName << ": not taken: " << PrintableName(file.name) << ": " << file.reason
          << "\n";
  std::vector<std::string> messages;
  const SurveyReport report = GatherReport(files, area, inputs, messages);
  for (const std::string& m : messages) err << kProgramName << ": " << m << "\n";
  if (report.soundings.empty())
    err << kProgramName << ": no sounding or model in " << command.directory << "\n";
  try {
    WriteHostFile(command.output, HtmlReport(report), command.directory);
  } catch (const platform::MachineError& e) {
    err << kProgramName << ": cannot write " << command.output << ": " << ErrorInWords(e) << "\n";
    return 1;
  }
  const auto failed =
      std::count_if(report.soundings.begin(), report.soundings.end(),
                    [](const ReportSounding& s) { return s.status == Status::kFailed; });
  const auto stale = std::count_if(report.soundings.begin(), report.soundings.end(),
                                   [](const ReportSounding& s) { return s.stale; });
  if (stale > 0)
    err << kProgramName << ": " << stale << " of " << report.soundings.size()
        << " soundings have stale figures in " << inputs.jsonName
        << ": marked check, their panels say why\n";
  if (failed > 0)
    err << kProgramName << ": " << failed << " of " << report.soundings.size()
        << " soundings failed; their panels say why\n";
  return failed > 0 || report.soundings.empty() ? 1 : 0;
}

}  // namespace survey
