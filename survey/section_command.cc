#include "survey/section_command.h"

#include <filesystem>
#include <ostream>

#include "keltra/contour_values.h"
#include "platform/error.h"
#include "survey/host_files.h"
#include "survey/section.h"
#include "survey/section_loading.h"
#include "survey/section_positions.h"
#include "survey/sounding_interpretation.h"
#include "survey/survey_directory.h"

namespace survey {

namespace {

// The contour values as MORDAX takes them: the file named, else "contval.dat" in the working
// directory, else the presets.
bool ContourValuesFor(const SectionCommand& command, mordax::ContourValues& contours,
                      std::ostream& err) {
  const std::string name =
      command.contoursPath.empty() ? mordax::kContourValuesFileName : command.contoursPath;
  std::string text;
  bool holdsValues = false;
  try {
    if (!command.contoursPath.empty()) {
      text = ReadHostFile(command.contoursPath);
    } else {
      platform::FileSystem here({}, std::filesystem::current_path());
      text = here.readFile(mordax::kContourValuesFileName);
    }
    holdsValues = mordax::HoldsContourValues(text);
  } catch (const platform::MachineError& e) {
    namespace errc = platform::errc;
    const bool missing = e.code() == errc::kFileNotFound || e.code() == errc::kBadFileNameOrNumber;
    if (command.contoursPath.empty() && missing) {
      contours = mordax::PresetContourValues();
      return true;
    }
    // As MORDAX: what is there but gives no values (a directory, a file far too large or not
    // to be read) holds no contour values.
    if (missing || (e.code() != errc::kPathFileAccessError && e.code() != errc::kFileTooLarge &&
                    e.code() != errc::kPermissionDenied && e.code() != errc::kBadFileName)) {
      err << kProgramName << ": cannot read " << name << ": " << ErrorInWords(e.code()) << "\n";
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

}  // namespace

int RunSection(const SectionCommand& typed, std::ostream& err) {
  // The directory may be typed in another letter case than it has on the disk.
  auto command = typed;
  command.directory = FindSurveyDirectory(typed.directory).string();
  std::error_code ec;
  if (!std::filesystem::is_directory(command.directory, ec)) {
    err << kProgramName << ": " << command.directory << " is not a directory\n" << UsageText();
    return 2;
  }
  mordax::ContourValues contours;
  if (!ContourValuesFor(command, contours, err)) return 1;
  std::optional<std::map<std::string, double>> positions;
  if (!command.positionsPath.empty()) {
    try {
      positions = ParsePositions(ReadHostFile(command.positionsPath));
    } catch (const platform::MachineError& e) {
      err << kProgramName << ": cannot read " << command.positionsPath << ": "
          << ErrorInWords(e.code()) << "\n";
      return 1;
    } catch (const std::runtime_error& e) {
      err << kProgramName << ": " << command.positionsPath << " " << e.what() << "\n";
      return 1;
    }
  }
  platform::FileSystem files = SurveyFileSystem(command.directory);
  std::vector<std::string> messages;
  const Section section =
      LoadSection(files, SurveyDirectoryName(command.directory), contours, positions, messages);
  for (const std::string& m : messages) err << kProgramName << ": " << m << "\n";
  if (section.columns.empty()) {
    err << kProgramName << ": no usable layered model (LYR file) in " << command.directory << "\n";
    return 1;
  }
  try {
    WriteHostFile(command.output, command.format == PictureFormat::kPng
                                      ? SectionPng(section, command.options)
                                      : SectionSvg(section, command.options));
  } catch (const platform::MachineError& e) {
    err << kProgramName << ": cannot write " << command.output << ": " << ErrorInWords(e.code())
        << "\n";
    return 1;
  }
  const bool leftOut = std::any_of(messages.begin(), messages.end(),
                                   [](const std::string& m) { return m.starts_with("left out"); });
  return leftOut ? 1 : 0;
}

}  // namespace survey
