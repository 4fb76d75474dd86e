#pragma once

// What `interpret` is asked to do: the method and the options of its command line, as
// command_line.cc parses them and the interpretation of each sounding takes them.

#include <string>
#include <string_view>

#include "keltra/detail/interpretation.h"

namespace survey {

/// `smooth`: KELTRA's interpretation (Wenner soundings only); `blocky`: few layers fitted to the
/// readings with the exact response, with each value's range; `occam`: the smoothest earth of
/// many thin layers that fits the readings to a target misfit; `line`: every sounding of the
/// directory fitted as one survey line, its neighbours' values tied to its own.
enum class Method { kSmooth, kBlocky, kOccam, kLine };
std::string_view MethodText(Method method);

/// The RMS misfit (per cent) occam aims at for readings without errors (with errors it aims at
/// chi-squared per reading 1).
inline constexpr double kOccamTargetPercent = 2.0;

struct InterpretCommand {
  std::string directory;
  Method method = Method::kSmooth;
  int layers = 0;  // blocky and line: the count of layers, 2 to 8; 0 chooses it
  double targetPercent = kOccamTargetPercent;  // occam without errors: the RMS misfit aimed at
  keltra::InterpretationOptions options;       // as typed on KELTRA's options screen
  bool metres = false;        // feet soundings converted first (KELTRA's conversion answered Y)
  bool dryRun = false;        // no LYR file is written
  int jobs = 0;               // 0: all cores
  std::string csvPath;        // empty: no CSV
  std::string jsonPath;       // empty: no JSON
  bool force = false;         // --csv and --json may write over a file that is not theirs
  std::string priorPath;      // blocky and line: known values (a CSV); empty: none
  std::string positionsPath;  // line: number,distance_m; empty: equal steps in number order
  double lateral = 1.3;       // line: the factor a value may change by to the next sounding
};

}  // namespace survey
