#pragma once

// keltra-survey's line method: every sounding of the directory fitted as one survey line. Each
// is first fitted alone (blocky), the line takes one count of layers, and the soundings' values
// are then fitted together, tied to their neighbours' (the engine's line_fit.h).

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "survey/files/survey_directory.h"
#include "survey/interpret/interpret_options.h"
#include "survey/interpret/parallel_runner.h"
#include "survey/interpret/prior_file.h"
#include "survey/interpret/sounding_interpretation.h"

namespace survey {

/// Where each sounding stands along the line, metres, by number (a positions file); empty: the
/// soundings in order of number, one step apart.
using LinePositions = std::map<std::string, double>;

/// The position of `file` among `positions` (by its number, however written, or its base name).
const double* PositionOf(const LinePositions& positions, const SoundingFile& file);

/// The soundings of the directory interpreted as one line, one result a sounding in the order of
/// `soundings`; what concerns the whole line (its count of layers, its parts, soundings left
/// out) is told in `notes`. The soundings' own fits run on `workers`, with `progress`, and
/// `fittedAlone` is called as each is done. Once `stop` answers true (a signal came) no more
/// work starts and what is done is returned; the caller ends the run. Every failure is told in
/// the results, never thrown.
std::vector<SoundingResult> InterpretLine(const SurveyFiles& files,
                                          const std::vector<SoundingFile>& soundings,
                                          const InterpretCommand& command,
                                          const LinePositions& positions,
                                          const std::vector<SoundingPrior>& priors, int workers,
                                          const ProgressCallback& progress,
                                          const std::function<void()>& fittedAlone,
                                          const StopRequest& stop, std::vector<std::string>& notes);

}  // namespace survey
