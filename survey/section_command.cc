#include "survey/section_command.h"

#include <filesystem>
#include <ostream>

#include "keltra/contour_values.h"
#include "platform/error.h"
#include "platform/file_system.h"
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

bool ContourValuesFor(const std::string& contoursPath, mordax::ContourValues& contours,
                      std::ostream& err) {
  const std::string name = contoursPath.empty() ? mordax::kContourValuesFileName : contoursPath;
  std::string text;
  bool holdsValues = false;
  try {
    if (!contoursPath.empty()) {
      text = ReadHostFile(contoursPath);
    } else {
      platform::FileSystem here({}, std::filesystem::current_path());
      text = here.readFile(mordax::kContourValuesFileName);
    }
    holdsValues = mordax::HoldsContourValues(text);
  } catch (const platform::MachineError& e) {
    namespace errc = platform::errc;
    const bool missing = e.code() == errc::kFileNotFound || e.code() == errc::kBadFileNameOrNumber;
    if (contoursPath.empty() && missing) {
      contours = mordax::PresetContourValues();
      return true;
    }
    // As MORDAX: what is there but gives no values (a directory, a file far too large or not
    // to be read) holds no contour values.
    if (missing || (e.code() != errc::kPathFileAccessError && e.code() != errc::kFileTooLarge &&
                    e.code() != errc::kPermissionDenied && e.code() != errc::kBadFileName)) {
      err << kProgramName << ": cannot read " << name << ": " << ErrorInWords(e) << "\n";
      return false;
    }
  }
  if (!holdsValues) {
    err << kProgramName << ": " << name << " holds no contour values: using the presets\n";
    contours = mordax::PresetContourValues();
    return true;
  }
  contours = mordax::ParseContourValues(text);
  if (mordax::KeepValuesInOrder(contours))
    err << kProgramName << ": contour values out of order: using the first " << contours.count
        << "\n";
  return true;
}

bool PositionsFor(const std::string& positionsPath,
                  std::optional<std::map<std::string, double>>& positions, std::ostream& err) {
  if (positionsPath.empty()) return true;
  try {
    positions = ParsePositions(ReadHostFile(positionsPath));
  } catch (const platform::MachineError& e) {
    err << kProgramName << ": cannot read " << positionsPath << ": " << ErrorInWords(e) << "\n";
    return false;
  } catch (const std::runtime_error& e) {
    err << kProgramName << ": " << positionsPath << " " << e.what() << "\n";
    return false;
  }
  return true;
}

int RunSection(const SectionCommand& typed, std::ostream& err) {
  // The directory may be typed in another letter case than it has on the disk.
  auto command = typed;
  command.directory = FindSurveyDirectory(typed.directory).string();
  std::error_code ec;
  if (!std::filesystem::is_directory(command.directory, ec)) {
    err << kProgramName << ": " << command.directory << " is not a directory\n" << UsageText();
    return 2;
  }
  const OutputFile output[] = {{"-o", command.output, OutputKind::kPicture}};
  const InputFile read[] = {{"--positions", command.positionsPath},
                            {"--contours", command.contoursPath},
                            {"--json", command.jsonPath}};
  if (const auto why = WhyNotWriteOver(command.directory, output, read, command.force)) {
    err << kProgramName << ": " << *why << "\n";
    return 2;
  }
  // A picture that cannot be written is refused before the survey is read, for the reason.
  if (const auto why = WhyNotWritable(command.output, command.directory)) {
    err << kProgramName << ": cannot write " << command.output << ": " << *why << "\n";
    return 1;
  }
  mordax::ContourValues contours;
  if (!ContourValuesFor(command.contoursPath, contours, err)) return 1;
  std::optional<std::map<std::string, double>> positions;
  if (!PositionsFor(command.positionsPath, positions, err)) return 1;
  if (const auto why = WhyNotReadable(command.directory)) {
    err << kProgramName << ": cannot read " << command.directory << ": " << *why << "\n";
    return 1;
  }
  const SurveyFiles files(command.directory);
  const std::string directoryName = SurveyDirectoryName(command.directory);
  for (const FileNotTaken& file : FilesNotTaken(command.directory, directoryName, {"LYR"},
                                                FindLayeredModels(files, directoryName)))
    err << kProgramName << ": not taken: " << PrintableName(file.name) << ": " << file.reason
        << "\n";
  std::vector<std::string> messages;
  Section section = LoadSection(files, directoryName, contours, positions, messages);
  if (!command.jsonPath.empty()) {
    try {
      AddDepthRanges(ReadInterpretationJson(command.jsonPath), section, messages);
    } catch (const platform::MachineError& e) {
      err << kProgramName << ": cannot read " << command.jsonPath << ": " << ErrorInWords(e)
          << "\n";
      return 1;
    } catch (const InterpretationJsonError& e) {
      err << kProgramName << ": " << command.jsonPath << ": " << e.what() << "\n";
      return 1;
    }
  }
  for (const std::string& m : messages) err << kProgramName << ": " << m << "\n";
  if (section.ModelCount() == 0) {
    err << kProgramName << ": no usable layered model (LYR file) in " << command.directory << "\n";
    return 1;
  }
  try {
    WriteHostFile(command.output,
                  command.format == PictureFormat::kPng ? SectionPng(section, command.options)
                                                        : SectionSvg(section, command.options),
                  command.directory);
  } catch (const platform::MachineError& e) {
    err << kProgramName << ": cannot write " << command.output << ": " << ErrorInWords(e) << "\n";
    return 1;
  }
  const bool leftOut = std::any_of(messages.begin(), messages.end(),
                                   [](const std::string& m) { return m.starts_with("left out"); });
  return leftOut ? 1 : 0;
}

}  // namespace survey
