#include "survey/interpret_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <ostream>
#include <vector>

#include "keltra/detail/ascii.h"
#include "platform/host_io.h"
#include "platform/temporary_files.h"
#include "survey/files/host_files.h"
#include "survey/files/output_guard.h"
#include "survey/files/survey_directory.h"
#include "survey/files/text_encoding.h"
#include "survey/interpret/json_report.h"
#include "survey/interpret/line_method.h"
#include "survey/interpret/parallel_runner.h"
#include "survey/interpret/report.h"
#include "survey/interpret/sounding_interpretation.h"
#include "survey/section/section_positions.h"

namespace survey {

namespace {

// Each file that looks like a sounding but is not taken, named once with why.
std::size_t TellFilesNotTaken(const std::string& directory, const std::string& directoryName,
                              const std::vector<SoundingFile>& soundings, std::ostream& err) {
  const std::vector<FileNotTaken> notTaken =
      FilesNotTaken(directory, directoryName,
                    {std::begin(kSoundingExtensions), std::end(kSoundingExtensions)}, soundings);
  for (const FileNotTaken& file : notTaken)
    err << kProgramName << ": not taken: " << PrintableName(file.name) << ": " << file.reason
        << "\n";
  return notTaken.size();
}

// The LYR files a failed sounding left as they were, so that no one takes them for its result.
void TellModelsLeftAlone(const SurveyFiles& files, const std::vector<SoundingFile>& soundings,
                         const std::vector<SoundingResult>& results, std::ostream& err) {
  const std::vector<std::string> models = files.list("LYR");
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (results[i].status != Status::kFailed || results[i].layers > 0) continue;
    for (const std::string& name : models)
      if (keltra::AsciiUpper(name) == soundings[i].baseName + ".LYR")
        err << kProgramName << ": " << name
            << " left as it was: its sounding failed, so the model is of an earlier reading\n";
  }
}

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

// The --prior file read and checked against the soundings and the count of layers, before any
// work; false (told) when it is refused.
bool ReadPriors(const InterpretCommand& command, const std::vector<SoundingFile>& soundings,
                std::vector<SoundingPrior>& priors, std::ostream& err) {
  if (command.priorPath.empty()) return true;
  const std::string name = "--prior " + command.priorPath;
  try {
    priors = ParsePriors(ReadHostFile(command.priorPath));
    for (const SoundingPrior& prior : priors) {
      const bool present = std::any_of(soundings.begin(), soundings.end(), [&](const auto& s) {
        return SameSoundingNumber(s.number, prior.sounding) || s.baseName == prior.sounding;
      });
      if (!present)
        throw PriorError(prior, "no sounding " + prior.sounding + " in " + command.directory);
      const int needed = LayersNeeded({prior});
      if (command.layers > 0 && needed > command.layers)
        throw PriorError(prior, "it needs " + std::to_string(needed) + " layers; --layers is " +
                                    std::to_string(command.layers));
      if (command.options.lastLayerRho > 0 && prior.kind == keltra::PriorKind::kResistivity &&
          command.layers > 0 && prior.index == command.layers)
        throw PriorError(prior, "the bottom layer's resistivity is held by --bottom");
    }
  } catch (const SurveyError& e) {
    err << kProgramName << ": cannot read " << command.priorPath << ": " << ErrorInWords(e) << "\n";
    return false;
  } catch (const PriorFileError& e) {
    err << kProgramName << ": " << name << ": " << e.what() << "\n";
    return false;
  }
  return true;
}

// The priors of one sounding.
std::vector<SoundingPrior> PriorsOf(const std::vector<SoundingPrior>& priors,
                                    const SoundingFile& file) {
  std::vector<SoundingPrior> own;
  for (const SoundingPrior& p : priors)
    if (SameSoundingNumber(p.sounding, file.number) || p.sounding == file.baseName)
      own.push_back(p);
  return own;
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

int RunInterpret(const InterpretCommand& typed, std::ostream& out, std::ostream& terminal,
                 bool showProgress, std::size_t tableWidth) {
  // Every message, not the progress line, with its control characters shown.
  PrintableLines err(terminal);
  // The directory may be typed in another letter case than it has on the disk.
  auto command = typed;
  command.directory = FindSurveyDirectory(typed.directory).string();
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(command.directory, ec)) {
    err << kProgramName << ": " << command.directory << " is not a directory\n" << UsageText();
    return 2;
  }
  // A table never replaces a file of the survey or one it does not know, even in a dry run.
  const OutputFile outputs[] = {{"--csv", command.csvPath, OutputKind::kCsvTable},
                                {"--json", command.jsonPath, OutputKind::kJsonResults}};
  if (const auto why = WhyNotWriteOver(command.directory, outputs, {}, command.force)) {
    err << kProgramName << ": " << *why << "\n";
    return 2;
  }
  if (const auto why = WhyNotReadable(command.directory)) {
    err << kProgramName << ": cannot read " << command.directory << ": " << *why << "\n";
    return 1;
  }
  // A table that cannot be written is refused before the work, not after it.
  for (const std::string& path : {command.csvPath, command.jsonPath}) {
    if (path.empty()) continue;
    if (const auto why = WhyNotWritable(path, command.directory)) {
      err << kProgramName << ": cannot write " << path << ": " << *why << "\n";
      return 1;
    }
  }
  // The CSV and JSON files; false when one could not be written.
  auto writeTables = [&](const std::vector<SoundingResult>& results) {
    bool written = true;
    // Each text is made only for a file asked for: the JSON of a large survey costs as much as
    // a good part of its interpretation.
    auto write = [&](const std::string& path, auto text) {
      if (path.empty()) return;
      try {
        WriteHostFile(path, text(), command.directory);
      } catch (const SurveyError& e) {
        err << kProgramName << ": cannot write " << path << ": " << ErrorInWords(e) << "\n";
        written = false;
      }
    };
    write(command.csvPath, [&] { return FormatCsv(results); });
    write(command.jsonPath, [&] { return FormatJson(results, command); });
    return written;
  };
  const std::string directoryName = SurveyDirectoryName(command.directory);
  const SurveyFiles listing(command.directory);
  const std::vector<SoundingFile> soundings = FindSoundings(listing, directoryName);
  const std::size_t notTaken = TellFilesNotTaken(command.directory, directoryName, soundings, err);
  if (soundings.empty()) {
    writeTables({});
    err << kProgramName << ": no soundings (FLD, DGT, CSV, TSV, TXT or OHM files) in "
        << command.directory << "\n";
    return 1;
  }
  std::vector<SoundingPrior> priors;
  if (!ReadPriors(command, soundings, priors, err)) return 1;
  LinePositions positions;
  if (!command.positionsPath.empty()) {
    try {
      positions = ParsePositions(ReadHostFile(command.positionsPath));
    } catch (const SurveyError& e) {
      err << kProgramName << ": cannot read " << command.positionsPath << ": " << ErrorInWords(e)
          << "\n";
      return 1;
    } catch (const std::runtime_error& e) {
      err << kProgramName << ": " << command.positionsPath << " " << e.what() << "\n";
      return 1;
    }
  }

  const int workers = WorkerCount(command.jobs, soundings.size());
  std::vector<SoundingResult> results(soundings.size());
  soundingsDone = 0;
  soundingsInRun = soundings.size();
  progressShowing = showProgress;
  ProgressCallback progress;
  std::size_t widest = 0;  // the longest progress line, which the clearing must cover
  if (showProgress) {
    progress = [&terminal, &widest](std::size_t done, std::size_t count, double seconds) {
      const std::string line = ProgressLine(done, count, seconds);
      widest = std::max(widest, line.size());
      terminal << line << std::flush;
    };
  }
  std::vector<std::string> lineNotes;
  {
    // A signal waits for the workers: none is stopped in the middle of a write, and none starts
    // one after it; then what is left is removed and the run ends by the signal.
    platform::HeldSignals signals;
    const StopRequest stop = [&](std::chrono::milliseconds wait) { return signals.wait(wait); };
    bool whole = true;
    if (command.method == Method::kLine) {
      results = InterpretLine(
          listing, soundings, command, positions, priors, workers, progress,
          [] { ++soundingsDone; }, stop, lineNotes);
      soundingsDone = soundings.size();
    } else {
      whole = RunInParallel(
          soundings.size(), workers,
          [&](std::size_t item, int worker) {
            (void)worker;  // the workers share the directory and nothing else
            results[item] = InterpretSoundingFile(listing, soundings[item], command,
                                                  PriorsOf(priors, soundings[item]));
            ++soundingsDone;
          },
          progress, stop);
    }
    if (!whole || signals.wait(std::chrono::milliseconds(0))) signals.endBySignal();
  }
  progressShowing = false;
  if (showProgress) terminal << "\r" << std::string(widest, ' ') << "\r" << std::flush;
  soundingsInRun = 0;

  for (const std::string& note : lineNotes) err << kProgramName << ": " << note << "\n";
  bool messagesCut = false;
  out << FormatTable(results, tableWidth, &messagesCut) << std::flush;
  int status = writeTables(results) ? 0 : 1;
  if (!command.dryRun) TellModelsLeftAlone(listing, soundings, results, err);
  int counts[3] = {0, 0, 0};
  for (const SoundingResult& r : results) ++counts[static_cast<int>(r.status)];
  err << kProgramName << ": " << results.size()
      << (results.size() == 1 ? " sounding: " : " soundings: ") << counts[0] << " ok, " << counts[1]
      << " check, " << counts[2] << " failed";
  if (notTaken > 0) err << ", " << notTaken << (notTaken == 1 ? " file" : " files") << " not taken";
  err << (command.dryRun ? " (dry run: no LYR file written)" : "") << "\n";
  if (messagesCut)
    err << kProgramName << ": the table's messages are cut short or left out to fit " << tableWidth
        << " columns; " << (command.csvPath.empty() ? "--csv FILE keeps" : command.csvPath + " has")
        << " them whole\n";
  if (counts[static_cast<int>(Status::kFailed)] > 0) status = 1;
  return status;
}

}  // namespace survey
