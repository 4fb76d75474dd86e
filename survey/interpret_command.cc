#include "survey/interpret_command.h"

#include <atomic>
#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/error.h"
#include "platform/host_io.h"
#include "survey/host_files.h"
#include "survey/json_report.h"
#include "survey/parallel_runner.h"
#include "survey/report.h"
#include "survey/sounding_interpretation.h"
#include "survey/survey_directory.h"

namespace survey {

namespace {

// How far the run has got, for a signal that ends it.
std::atomic<std::size_t> soundingsDone{0};
std::atomic<std::size_t> soundingsInRun{0};
std::atomic<bool> progressShowing{false};

// `value` in decimal at the end of `buffer`; returns where the digits start. No allocation: the
// signal path calls it.
char* Decimal(std::size_t value, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

}  // namespace

void ReportInterruptedRun() {
  const std::size_t count = soundingsInRun.load();
  if (count == 0) return;
  if (progressShowing.load()) platform::WriteAll(2, "\r\033[K");
  char done[24];
  char total[24];
  char* doneText = Decimal(soundingsDone.load(), done + sizeof done);
  char* totalText = Decimal(count, total + sizeof total);
  platform::WriteAll(2, std::string_view(kProgramName));
  platform::WriteAll(2, ": interrupted after ");
  platform::WriteAll(
      2, std::string_view(doneText, static_cast<std::size_t>(done + sizeof done - doneText)));
  platform::WriteAll(2, " of ");
  platform::WriteAll(
      2, std::string_view(totalText, static_cast<std::size_t>(total + sizeof total - totalText)));
  platform::WriteAll(2, count == 1 ? " sounding\n" : " soundings\n");
}

int RunInterpret(const InterpretCommand& typed, std::ostream& out, std::ostream& err,
                 bool showProgress) {
  // The directory may be typed in another letter case than it has on the disk.
  auto command = typed;
  command.directory = FindSurveyDirectory(typed.directory).string();
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(command.directory, ec)) {
    err << kProgramName << ": " << command.directory << " is not a directory\n" << UsageText();
    return 2;
  }
  const std::string directoryName = SurveyDirectoryName(command.directory);
  platform::FileSystem listing = SurveyFileSystem(command.directory);
  const std::vector<SoundingFile> soundings = FindSoundings(listing, directoryName);
  if (soundings.empty()) {
    err << kProgramName << ": no soundings (FLD or DGT files) in " << command.directory << "\n";
    return 1;
  }

  // Each worker has a file system of its own: they share no state but the disk.
  const int workers = WorkerCount(command.jobs, soundings.size());
  std::vector<platform::FileSystem> files;
  files.reserve(static_cast<std::size_t>(workers));
  for (int i = 0; i < workers; ++i) files.push_back(SurveyFileSystem(command.directory));
  std::vector<SoundingResult> results(soundings.size());
  soundingsDone = 0;
  soundingsInRun = soundings.size();
  progressShowing = showProgress;
  ProgressCallback progress;
  if (showProgress) {
    progress = [&err](std::size_t done, std::size_t count, double seconds) {
      err << ProgressLine(done, count, seconds) << std::flush;
    };
  }
  RunInParallel(
      soundings.size(), workers,
      [&](std::size_t item, int worker) {
        results[item] = InterpretSoundingFile(files[static_cast<std::size_t>(worker)],
                                              soundings[item], command);
        ++soundingsDone;
      },
      progress);
  progressShowing = false;
  if (showProgress)
    err << "\r" << std::string(ProgressLine(0, 0, 0).size(), ' ') << "\r" << std::flush;
  soundingsInRun = 0;

  out << FormatTable(results) << std::flush;
  int status = 0;
  auto writeFile = [&](const std::string& path, const std::string& text) {
    if (path.empty()) return;
    try {
      WriteHostFile(path, text);
    } catch (const platform::MachineError& e) {
      err << kProgramName << ": cannot write " << path << ": " << ErrorInWords(e.code()) << "\n";
      status = 1;
    }
  };
  if (!command.csvPath.empty()) writeFile(command.csvPath, FormatCsv(results));
  if (!command.jsonPath.empty()) writeFile(command.jsonPath, FormatJson(results));
  int counts[3] = {0, 0, 0};
  for (const SoundingResult& r : results) ++counts[static_cast<int>(r.status)];
  err << kProgramName << ": " << results.size()
      << (results.size() == 1 ? " sounding: " : " soundings: ") << counts[0] << " ok, " << counts[1]
      << " check, " << counts[2] << " failed"
      << (command.dryRun ? " (dry run: no LYR file written)" : "") << "\n";
  if (counts[static_cast<int>(Status::kFailed)] > 0) status = 1;
  return status;
}

}  // namespace survey
