#pragma once

#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keltra/detail/contour_values.h"
#include "survey/command_line.h"
#include "survey/files/output_guard.h"
#include "survey/interpret/interpretation_json.h"

namespace survey {

/// The contour values as MORDAX takes them: the file named, else "contval.dat" in the working
/// directory, else the presets. A file read that holds no contour values
/// (keltra::HoldsContourValues), and a contval.dat that is a directory or too large or cannot be
/// read, give the presets with a line on `err`. Returns 0, or the exit status with a line on
/// `err`: 2 when the file named is no regular file or cannot be read, 1 when contval.dat fails
/// otherwise.
int ContourValuesFor(const std::string& contoursPath, keltra::ContourValues& contours,
                     std::ostream& err);

/// The positions file named (none when the name is empty). False, with a line on `err`, when it
/// cannot be read or holds what is no position.
bool PositionsFor(const std::string& positionsPath,
                  std::optional<std::map<std::string, double>>& positions, std::ostream& err);

/// What `section` and `report` read before their work.
struct OpenedSurvey {
  std::string directory;  // as it stands on the disk, found in any letter case
  std::string area;       // its survey area's directory name
  keltra::ContourValues contours;
  std::optional<std::map<std::string, double>> positions;
  std::optional<std::vector<InterpretedSounding>> interpreted;  // interpret's JSON, when named
};

/// The opening `section` and `report` share, refusals first and before the survey is read: the
/// directory found in any letter case (status 2 when it is none), the output refused when it
/// would write over what is not an output of `outputKind` (status 2) or cannot be written, the
/// contour values, the positions and interpret's JSON read, the
/// directory refused when it cannot be listed. Returns the exit status of a refusal, with its
/// line on `err`; none when the work may begin.
std::optional<int> OpenSurvey(const SurveyDrawingFiles& typed, OutputKind outputKind,
                              std::ostream& err, OpenedSurvey& opened);

/// `section DIR -o FILE`: the LYR models of DIR drawn as one section. Messages go to `err`.
/// Returns 0 when the section was written from every model, 1 when a model was left out (the
/// section is still written) or nothing could be drawn, 2 when DIR is not a directory.
int RunSection(const SectionCommand& command, std::ostream& err);

}  // namespace survey
