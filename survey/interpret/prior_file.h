#pragma once

// Values known before the fit, from a borehole or a measurement: the --prior file of interpret.
//
//   sounding,what,value,uncertainty
//   12,depth 1,4.5,1.05        the first interface under sounding 12 at 4.5 m, within 5 %
//   12,resistivity 2,30,fixed  its second layer 30 ohm-m, held
//
// Blank lines, lines starting with "#" and a first line that is no prior (a header) are skipped.

#include <stdexcept>
#include <string>
#include <vector>

#include "keltra/line_fit.h"

namespace survey {

struct SoundingPrior {
  std::string sounding;  // the sounding number as written
  keltra::PriorKind kind = keltra::PriorKind::kDepth;
  int index = 1;      // from the top, from 1: the interface of a depth, the layer of a resistivity
  double value = 0;   // metres or ohm-m
  double factor = 0;  // above 1; 0 when fixed
  bool fixed = false;
  int lineNumber = 0;
  std::string line;  // the line as written, for messages
};

/// A prior file that cannot be taken: the line quoted and why.
class PriorFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The priors of the text, in its order. Throws PriorFileError naming and quoting the line of a
/// field missing or extra, a `what` that is neither "depth N" nor "resistivity N" (N from 1), a
/// value that is no positive number (a resistivity from 0.001 to 1000000 ohm-m), an uncertainty
/// that is neither a factor above 1 nor "fixed", or a value given twice. A file of no prior is
/// refused too.
std::vector<SoundingPrior> ParsePriors(const std::string& text);

/// The count of layers the priors need at least (a depth N needs N + 1 layers).
int LayersNeeded(const std::vector<SoundingPrior>& priors);

/// The same prior error for `prior`: "line N \"...\": why".
PriorFileError PriorError(const SoundingPrior& prior, const std::string& why);

/// The engine's priors of `priors` for the sounding at `index` of a fit, depths in feet when
/// `feet` (the priors' depths are metres).
std::vector<keltra::LinePrior> EnginePriors(const std::vector<SoundingPrior>& priors,
                                            std::size_t index, bool feet);

/// Refuses depths of one sounding that are not in order (a deeper interface above a shallower).
void CheckPriorOrder(const std::vector<SoundingPrior>& priors);

}  // namespace survey
