#include "survey/report_command.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>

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
  OpenedSurvey opened;
  if (const std::optional<int> refused = OpenSurvey(typed, OutputKind::kHtmlReport, err, opened))
    return *refused;
  ReportInputs inputs;
  inputs.title = typed.title;
  inputs.date = ReportDate();
  inputs.range = typed.range;
  inputs.contours = opened.contours;
  inputs.positions = std::move(opened.positions);
  if (opened.interpreted) {
    inputs.jsonName = std::filesystem::path(typed.jsonPath).filename().string();
    std::error_code modifiedError;
    const auto modified = std::filesystem::last_write_time(typed.jsonPath, modifiedError);
    if (!modifiedError) inputs.jsonModified = modified;
    inputs.interpreted = std::move(*opened.interpreted);
  }
  const std::string& directory = opened.directory;
  const SurveyFiles files(directory);
  const std::string& area = opened.area;
  // Every file that looks like a sounding or a model but has no place in the report is named.
  for (const auto& [extensions, taken] :
       {std::pair{std::vector<std::string_view>{"FLD", "DGT"}, FindSoundings(files, area)},
        std::pair{std::vector<std::string_view>{"LYR"}, FindLayeredModels(files, area)}})
    for (const FileNotTaken& file : FilesNotTaken(directory, area, extensions, taken))
      err << kProgramName << ": not taken: " << PrintableName(file.name) << ": " << file.reason
          << "\n";
  std::vector<std::string> messages;
  const SurveyReport report = GatherReport(files, area, inputs, messages);
  for (const std::string& m : messages) err << kProgramName << ": " << m << "\n";
  if (report.soundings.empty())
    err << kProgramName << ": no sounding or model in " << directory << "\n";
  try {
    WriteHostFile(typed.output, HtmlReport(report), directory);
  } catch (const SurveyError& e) {
    err << kProgramName << ": cannot write " << typed.output << ": " << ErrorInWords(e) << "\n";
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
