/*
 * Carries the section command from its typed arguments to a written picture and an exit status.
 * OpenSurvey first checks the paths and reads the contour values, positions and JSON, stopping at
 * the first refusal. RunSection then loads the columns, lays the JSON's depth ranges on them,
 * prints the collected messages and writes the picture.
 */
#include "survey/section_command.h"

#include <filesystem>
#include <ostream>

#include "keltra/detail/contour_values.h"
#include "survey/files/host_files.h"
#include "survey/files/output_guard.h"
#include "survey/files/survey_directory.h"
#include "survey/files/text_encoding.h"
#include "survey/interpret/sounding_interpretation.h"
#include "survey/section/section.h"
#include "survey/section/section_loading.h"
#include "survey/section/section_positions.h"
#include "survey/section/section_ranges.h"

namespace survey {

// Returns 0 with `contours` filled, or an exit status with it untouched. A file named by the user
// must be readable, while the default one in the current directory may be missing.
int ContourValuesFor(const std::string& contoursPath, keltra::ContourValues& contours,
                     std::ostream& err) {
  const std::string name = contoursPath.empty() ? keltra::kContourValuesFileName : contoursPath;
  std::string text;
  // Stays false when reading throws and the handler does not return; that is how an unreadable
  // default file reaches the presets below.
  bool holdsValues = false;
  try {
    if (!contoursPath.empty()) {
      // The file named is the one wanted: what cannot be read is said, not put by for presets.
      if (const auto why = WhyNotRegularFile(contoursPath)) {
        err << kProgramName << ": cannot read " << name << ": " << *why << "\n";
        return 2;
      }
      text = ReadHostFile(contoursPath);
    } else {
      // Never waiting on one that is no file: a FIFO there holds no values, as no file.
      text = ReadRegularHostFile(std::filesystem::current_path() / keltra::kContourValuesFileName);
    }
    holdsValues = keltra::HoldsContourValues(text);
  } catch (const SurveyError& e) {
    const bool missing = e.kind() == FailureKind::kNotFound;
    // Having no default file is the ordinary case, so the presets are used without a word.
    if (contoursPath.empty() && missing) {
      contours = keltra::PresetContourValues();
      return 0;
    }
    // As MORDAX: a contval.dat that is there but gives no values (a directory, a file far too
    // large or not to be read) holds no contour values.
    if (!contoursPath.empty() || missing ||
        (e.kind() != FailureKind::kNotAFile && e.kind() != FailureKind::kTooLarge &&
         e.kind() != FailureKind::kDenied && e.kind() != FailureKind::kBadName)) {
      err << kProgramName << ": cannot read " << name << ": " << ErrorInWords(e) << "\n";
      return contoursPath.empty() ? 1 : 2;
    }
  }
  // A named file that can be read but holds no values comes here too, and gets the presets with a
  // message instead of a failure.
  if (!holdsValues) {
    err << kProgramName << ": " << name << " holds no contour values: using the presets\n";
    contours = keltra::PresetContourValues();
    return 0;
  }
  contours = keltra::ParseContourValues(text);
  if (keltra::KeepValuesInOrder(contours))
    err << kProgramName << ": contour values out of order: using the first " << contours.count
        << "\n";
  return 0;
}

// Without a path `positions` stays empty, which makes LoadSection order the models by sounding
// number. False means the reason has already been printed.
bool PositionsFor(const std::string& positionsPath,
                  std::optional<std::map<std::string, double>>& positions, std::ostream& err) {
  if (positionsPath.empty()) return true;
  try {
    positions = ParsePositions(ReadHostFile(positionsPath));
  } catch (const SurveyError& e) {
    err << kProgramName << ": cannot read " << positionsPath << ": " << ErrorInWords(e) << "\n";
    return false;
  } catch (const std::runtime_error& e) {
    // The text from ParsePositions starts with "line N", so the path goes straight before it.
    err << kProgramName << ": " << positionsPath << " " << e.what() << "\n";
    return false;
  }
  return true;
}

// An empty result means success; a number is the exit status, its reason already printed. After a
// refusal `opened` may be only partly filled.
std::optional<int> OpenSurvey(const SurveyDrawingFiles& typed, OutputKind outputKind,
                              std::ostream& err, OpenedSurvey& opened) {
  // The directory may be typed in another letter case than it has on the disk.
  opened.directory = FindSurveyDirectory(typed.directory).string();
  // The overload with an error code does not throw, so a path that cannot be examined is reported
  // as no directory.
  std::error_code ec;
  if (!std::filesystem::is_directory(opened.directory, ec)) {
    err << kProgramName << ": " << opened.directory << " is not a directory\n" << UsageText();
    return 2;
  }
  const OutputFile output[] = {{"-o", typed.output, outputKind}};
  const InputFile read[] = {{"--positions", typed.positionsPath},
                            {"--contours", typed.contoursPath},
                            {"--json", typed.jsonPath}};
  // The files to be read are handed over along with the output, so that the check can weigh one
  // against the other before anything is written.
  if (const auto why = WhyNotWriteOver(opened.directory, output, read, typed.force)) {
    err << kProgramName << ": " << *why << "\n";
    return 2;
  }
  // An output that cannot be written is refused before the survey is read, for the reason.
  if (const auto why = WhyNotWritable(typed.output, opened.directory)) {
    err << kProgramName << ": cannot write " << typed.output << ": " << *why << "\n";
    return 1;
  }
  // Only a status other than zero stops here; falling back on the presets counts as success.
  if (const int status = ContourValuesFor(typed.contoursPath, opened.contours, err)) return status;
  if (!PositionsFor(typed.positionsPath, opened.positions, err)) return 1;
  // Without --json `opened.interpreted` stays empty, and RunSection then adds no depth ranges.
  if (!typed.jsonPath.empty()) {
    try {
      opened.interpreted = ReadInterpretationJson(typed.jsonPath);
    } catch (const SurveyError& e) {
      err << kProgramName << ": cannot read " << typed.jsonPath << ": " << ErrorInWords(e) << "\n";
      return 1;
    } catch (const InterpretationJsonError& e) {
      err << kProgramName << ": " << typed.jsonPath << ": " << e.what() << "\n";
      return 1;
    }
  }
  if (const auto why = WhyNotReadable(opened.directory)) {
    err << kProgramName << ": cannot read " << opened.directory << ": " << *why << "\n";
    return 1;
  }
  opened.area = SurveyDirectoryName(opened.directory);
  return std::nullopt;
}

int RunSection(const SectionCommand& typed, std::ostream& terminal) {
  // Every message with its control characters shown: a JSON value or a file's name may hold any.
  PrintableLines err(terminal);
  OpenedSurvey opened;
  if (const std::optional<int> refused = OpenSurvey(typed, OutputKind::kPicture, err, opened))
    return *refused;
  const SurveyFiles files(opened.directory);
  const std::string& directoryName = opened.area;
  // These files are only reported; they do not change the exit status.
  for (const FileNotTaken& file : FilesNotTaken(opened.directory, directoryName, {"LYR"},
                                                FindLayeredModels(files, directoryName)))
    err << kProgramName << ": not taken: " << PrintableName(file.name) << ": " << file.reason
        << "\n";
  std::vector<std::string> messages;
  Section section = LoadSection(files, directoryName, opened.contours, opened.positions, messages);
  // Needs the loaded columns and may add messages of its own, so it stands between the loading and
  // the printing.
  if (opened.interpreted) AddDepthRanges(*opened.interpreted, section, messages);
  for (const std::string& m : messages) err << kProgramName << ": " << m << "\n";
  // Checked before the output is touched, so a survey without a usable model writes no picture.
  if (section.ModelCount() == 0) {
    err << kProgramName << ": no usable layered model (LYR file) in " << opened.directory << "\n";
    return 1;
  }
  try {
    WriteHostFile(typed.output,
                  typed.format == PictureFormat::kPng ? SectionPng(section, typed.options)
                                                      : SectionSvg(section, typed.options),
                  opened.directory);
  } catch (const SurveyError& e) {
    err << kProgramName << ": cannot write " << typed.output << ": " << ErrorInWords(e) << "\n";
    return 1;
  }
  // The picture is written even when models were left out, but the status is then 1. This rests on
  // the "left out" wording that LoadSection promises; other lines, such as "no depth ranges for",
  // leave it at 0.
  const bool leftOut = std::any_of(messages.begin(), messages.end(),
                                   [](const std::string& m) { return m.starts_with("left out"); });
  return leftOut ? 1 : 0;
}

}  // namespace survey
