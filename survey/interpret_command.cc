#include "survey/interpret_command.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <vector>

#include "platform/error.h"
#include "survey/host_files.h"
#include "survey/parallel_runner.h"
#include "survey/report.h"
#include "survey/sounding_interpretation.h"
#include "survey/survey_directory.h"

namespace survey {

namespace {

// Each file that looks like a sounding but is not taken, named once with why.
std::size_t TellFilesNotTaken(const std::string& directory, const std::string& directoryName,
                              const std::vector<SoundingFile>& soundings, std::ostream& err) {
  const std::vector<FileNotTaken> notTaken =
      FilesNotTaken(directory, directoryName, {"FLD", "DGT"}, soundings);
  for (const FileNotTaken& file : notTaken)
    err << kProgramName << ": not taken: " << file.name << ": " << file.reason << "\n";
  return notTaken.size();
}

// The LYR files a failed sounding left as they were, so that no one takes them for its result.
void TellModelsLeftAlone(platform::FileSystem& files, const std::vector<SoundingFile>& soundings,
                         const std::vector<SoundingResult>& results, std::ostream& err) {
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (results[i].status != Status::kFailed || results[i].layers > 0) continue;
    for (const platform::DirectoryEntry& entry :
         files.list(SurveyPath(soundings[i].baseName + ".LYR")))
      err << kProgramName << ": " << entry.name
          << " left as it was: its sounding failed, so the model is of an earlier reading\n";
  }
}

}  // namespace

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
  if (const auto why = WhyNotReadable(command.directory)) {
    err << kProgramName << ": cannot read " << command.directory << ": " << *why << "\n";
    return 1;
  }
  // A table that cannot be written is refused before the work, not after it.
  if (!command.csvPath.empty()) {
    if (const auto why = WhyNotWritable(command.csvPath)) {
      err << kProgramName << ": cannot write " << command.csvPath << ": " << *why << "\n";
      return 1;
    }
  }
  auto writeCsv = [&](const std::vector<SoundingResult>& results) {
    if (command.csvPath.empty()) return true;
    try {
      WriteHostFile(command.csvPath, FormatCsv(results));
      return true;
    } catch (const platform::MachineError& e) {
      err << kProgramName << ": cannot write " << command.csvPath << ": " << ErrorInWords(e.code())
          << "\n";
      return false;
    }
  };
  const std::string directoryName = SurveyDirectoryName(command.directory);
  platform::FileSystem listing = SurveyFileSystem(command.directory);
  const std::vector<SoundingFile> soundings = FindSoundings(listing, directoryName);
  const std::size_t notTaken = TellFilesNotTaken(command.directory, directoryName, soundings, err);
  if (soundings.empty()) {
    writeCsv({});
    err << kProgramName << ": no soundings (FLD or DGT files) in " << command.directory << "\n";
    return 1;
  }

  // Each worker has a file system of its own: they share no state but the disk.
  const int workers = WorkerCount(command.jobs, soundings.size());
  std::vector<platform::FileSystem> files;
  files.reserve(static_cast<std::size_t>(workers));
  for (int i = 0; i < workers; ++i) files.push_back(SurveyFileSystem(command.directory));
  std::vector<SoundingResult> results(soundings.size());
  ProgressCallback progress;
  std::size_t widest = 0;  // the longest progress line, which the clearing must cover
  if (showProgress) {
    progress = [&err, &widest](std::size_t done, std::size_t count, double seconds) {
      const std::string line = ProgressLine(done, count, seconds);
      widest = std::max(widest, line.size());
      err << line << std::flush;
    };
  }
  RunInParallel(
      soundings.size(), workers,
      [&](std::size_t item, int worker) {
        results[item] = InterpretSoundingFile(files[static_cast<std::size_t>(worker)],
                                              soundings[item], command);
      },
      progress);
  if (showProgress) err << "\r" << std::string(widest, ' ') << "\r" << std::flush;

  out << FormatTable(results) << std::flush;
  int status = writeCsv(results) ? 0 : 1;
  if (!command.dryRun) TellModelsLeftAlone(listing, soundings, results, err);
  int counts[3] = {0, 0, 0};
  for (const SoundingResult& r : results) ++counts[static_cast<int>(r.status)];
  err << kProgramName << ": " << results.size()
      << (results.size() == 1 ? " sounding: " : " soundings: ") << counts[0] << " ok, " << counts[1]
      << " check, " << counts[2] << " failed";
  if (notTaken > 0) err << ", " << notTaken << (notTaken == 1 ? " file" : " files") << " not taken";
  err << (command.dryRun ? " (dry run: no LYR file written)" : "") << "\n";
  if (counts[static_cast<int>(Status::kFailed)] > 0) status = 1;
  return status;
}

}  // namespace survey
