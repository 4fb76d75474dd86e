#pragma once

// Reading back the JSON that `interpret --json` writes: an array with one object per sounding
// (file, title, method, status, message, points, rms_percent, exact_rms_percent, layers
// from the surface down with their ranges, null where unknown, the sides of the ranges that
// reached the search's limit and the values that carried a prior, doi_m, chi2, ranges,
// and the options the model was made with).

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "survey/interpret/blocky_fit.h"

namespace survey {

/// What interpret made a model with, as its JSON's "options" tell it.
struct InterpretedOptions {
  std::string layers;  // blocky: "auto" or the count; empty for the smooth method
  std::optional<double> layersPerCycle;
  std::optional<double> shift;    // none: searched
  std::optional<double> bottom;   // the bottom layer's resistivity, ohm-m; none: free
  bool metres = false;            // spacings in feet converted to metres first
  std::optional<double> lateral;  // line: the tie between neighbours
  bool operator==(const InterpretedOptions&) const = default;
};

struct InterpretedSounding {
  std::string file, title, method, status, message;
  std::optional<InterpretedOptions> options;  // none in a JSON without them
  std::optional<int> points;
  std::optional<double> rmsPercent, exactRmsPercent;
  std::optional<double> doiMetres;  // the depth of investigation; none from an older JSON
  std::string ranges;               // "profiled", "linearised" or empty
  std::vector<LayerValues> layers;
};

/// A JSON text that is not such an array, in words: where and what is wrong.
class InterpretationJsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The soundings of the text, in its order, read as they stream: memory grows with the
/// soundings, and a text that would cost more than 8 bytes of memory for each of its own (and a
/// megabyte) is refused. Members not listed above are ignored; a missing or null member is an
/// empty value. What interpret cannot write is refused with the sounding named: text that is no
/// JSON, not an array of objects, a member of the wrong type or twice in one object, a number
/// beyond its type, more layers than a LYR file holds, depths that do not increase, values
/// beyond the fit's limits or outside their own range, a title or message longer than interpret
/// writes, a name that is no sounding file's. Throws InterpretationJsonError.
std::vector<InterpretedSounding> ParseInterpretationJson(std::string_view text);

/// ParseInterpretationJson of the file at `path`, of any size, read as it streams. A file that is
/// no regular file (a FIFO would wait) is an InterpretationJsonError; one that cannot be read,
/// SurveyError.
std::vector<InterpretedSounding> ReadInterpretationJson(const std::string& path);

}  // namespace survey
