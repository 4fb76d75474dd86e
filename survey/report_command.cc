/*
 * Turns a parsed report command into HTML files and an exit code. The survey is opened first, its
 * options and any interpretation JSON go into ReportInputs, GatherReport makes the SurveyReport
 * from them, and the main page and its pages of panels are written last. The names of the panel
 * pages are worked out and checked before the first write, and leftover pages go only after the
 * writing succeeded. Messages pass through a wrapper that shows control characters, while the
 * progress line is drawn on the terminal directly.
 */
#include "survey/report_command.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "survey/files/host_files.h"
#include "survey/files/output_guard.h"
#include "survey/files/survey_directory.h"
#include "survey/files/text_encoding.h"
#include "survey/interpret/report.h"
#include "survey/report/html_report.h"
#include "survey/report/report_gathering.h"
#include "survey/section_command.h"

namespace survey {

// The variable counts when its whole text is a non-negative decimal number, else the clock is used
// without a message. A fixed time is read in UTC, so 86400 gives 1970-01-02 in any time zone,
// while the clock's time is shown as the local date.
std::string ReportDate() {
  std::time_t now = std::time(nullptr);
  std::tm when{};
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  char* end = nullptr;
  const long long fixed = epoch ? std::strtoll(epoch, &end, 10) : 0;
  // The test of *epoch refuses a variable that is set but empty: strtoll would return 0 with end
  // on the terminator, and the date would become 1970-01-01.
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

int RunReport(const ReportCommand& typed, std::ostream& terminal, bool showProgress) {
  // Every message with its control characters shown: a JSON value or a file's name may hold any.
  PrintableLines err(terminal);
  OpenedSurvey opened;
  // A value here is the exit code of a refused command. Without one, opened has been filled and
  // can be read below.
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
    // The error_code overload does not throw, so a time that cannot be read just leaves
    // jsonModified unset and the report goes on.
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
       {std::pair{std::vector<std::string_view>{std::begin(kSoundingExtensions),
                                                std::end(kSoundingExtensions)},
                  FindSoundings(files, area)},
        std::pair{std::vector<std::string_view>{"LYR"}, FindLayeredModels(files, area)}})
    for (const FileNotTaken& file : FilesNotTaken(directory, area, extensions, taken))
      err << kProgramName << ": not taken: " << PrintableName(file.name) << ": " << file.reason
          << "\n";
  // Progress as interpret shows it: a line on a terminal, redrawn some ten times a second.
  std::size_t widest = 0;
  // Starting from now means that a phase shorter than 100 ms draws just its last line, the one
  // with done equal to count.
  auto lastDrawn = std::chrono::steady_clock::now();
  auto progress = [&](const char* what, std::size_t done, std::size_t count) {
    if (!showProgress) return;
    const auto now = std::chrono::steady_clock::now();
    if (done < count && now - lastDrawn < std::chrono::milliseconds(100)) return;
    lastDrawn = now;
    std::string line = ProgressLine(done, count, 0);
    // The text of ProgressLine is kept up to its first double space, or whole when it has none,
    // and the name of the phase follows.
    line = line.substr(0, line.find("  ")) + "  " + what;
    // A line shorter than the widest so far is padded with spaces, or the tail of the longer one
    // would stay on the screen.
    widest = std::max(widest, line.size());
    terminal << line << std::string(widest - line.size(), ' ') << std::flush;
  };
  // Resetting widest makes a second call do nothing, so both the normal path and the error path
  // can call it.
  auto clearProgress = [&] {
    if (widest > 0) terminal << "\r" << std::string(widest, ' ') << "\r" << std::flush;
    widest = 0;
  };
  inputs.panels = typed.panels;
  std::vector<std::string> messages;
  SurveyReport report = GatherReport(
      files, area, inputs, messages,
      [&](std::size_t done, std::size_t count) { progress("soundings gathered", done, count); });
  // The progress line has to go before messages are printed, or the first would land on the same
  // line.
  clearProgress();
  for (const std::string& m : messages) err << kProgramName << ": " << m << "\n";
  if (report.soundings.empty())
    err << kProgramName << ": no sounding or model in " << directory << "\n";
  // The pages of panels beside the main page are held to the same rule as it.
  const std::filesystem::path mainPath(typed.output);
  const std::string mainName = mainPath.filename().string();
  std::vector<std::filesystem::path> pagePaths;
  for (std::size_t p = 1; p <= PanelPageCount(report, typed.panels); ++p)
    pagePaths.push_back(mainPath.parent_path() / PanelPageName(mainName, p));
  // The whole list is checked before a page is written, so a refusal here leaves the earlier
  // report as it was.
  for (const std::filesystem::path& page : pagePaths) {
    const OutputFile pageOutput[] = {{"-o", page, OutputKind::kHtmlReport}};
    const InputFile read[] = {{"--positions", typed.positionsPath},
                              {"--contours", typed.contoursPath},
                              {"--json", typed.jsonPath}};
    if (const auto why = WhyNotWriteOver(directory, pageOutput, read, typed.force)) {
      err << kProgramName << ": " << *why << "\n";
      return 2;
    }
  }
  // Set before each write, so that the handler below can name the page that failed.
  std::string failedPage;
  try {
    WriteHtmlReportPages(
        report, typed.panels, mainName,
        [&](const std::string& name, const std::string& page) {
          failedPage = name == mainName ? typed.output : (mainPath.parent_path() / name).string();
          WriteHostFile(failedPage, page, directory);
        },
        [&](std::size_t done, std::size_t count) { progress("panels written", done, count); });
    clearProgress();
  } catch (const SurveyError& e) {
    clearProgress();
    err << kProgramName << ": cannot write " << failedPage << ": " << ErrorInWords(e) << "\n";
    return 1;
  }
  // Pages of panels an earlier, longer report left beside this one would stand for soundings as
  // they were: those keltra-survey wrote are removed, from the first past this report's on.
  for (std::size_t p = pagePaths.size() + 1;; ++p) {
    const std::filesystem::path old = mainPath.parent_path() / PanelPageName(mainName, p);
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link ends the loop and is left alone.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(old, ec))) break;
    // Both marks are looked for in the first 4096 bytes; a shorter file is cut to what was read.
    std::string head(4096, '\0');
    std::ifstream in(old, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (!LooksLikeOutput(head, OutputKind::kHtmlReport) ||
        head.find(kPanelPageMark) == std::string::npos)
      break;
    std::filesystem::remove(old, ec);
  }
  if (!pagePaths.empty())
    err << kProgramName << ": the panels are on " << pagePaths.size() << " pages beside "
        << typed.output << ": " << pagePaths.front().filename().string() << " to "
        << pagePaths.back().filename().string() << "\n";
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
  // The || binds tighter than the ?:, so a failed sounding or an empty report gives 1. Stale
  // figures alone do not change the exit code.
  return failed > 0 || report.soundings.empty() ? 1 : 0;
}

}  // namespace survey
