/*
 * Turns the text of a prior file into checked records, then into the engine's form. ParsePriors
 * takes one line at a time: it splits it at the commas, checks each field in turn and throws at
 * the first fault, with the line quoted. Depths are compared with each other only once the whole
 * text is read, as they may come in any order. The later steps count on indexes from 1 and on
 * values above 0.
 */
#include "survey/interpret/prior_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "keltra/detail/arithmetic.h"
#include "keltra/detail/ascii.h"
#include "keltra/few_layer_fit.h"
#include "survey/files/table_cells.h"

namespace survey {

namespace {

// Every comma splits, quoted or not, and empty fields are kept: "12,,4.5," gives four fields, the
// second and the last empty. The count of fields is thus the count of commas plus one.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = line.find(',', start);
    fields.push_back(Trim(std::string_view(line).substr(
        start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// "depth N" or "resistivity N", in any letter case, N a whole number from 1.
bool ParseWhat(const std::string& text, SoundingPrior& prior) {
  // The number starts right after the word, at 5 or 11, and no blank is needed between: "depth2"
  // reads as depth 2.
  const std::string upper = keltra::AsciiUpper(text);
  std::size_t at = 0;
  if (upper.starts_with("DEPTH")) {
    prior.kind = keltra::PriorKind::kDepth;
    at = 5;
  } else if (upper.starts_with("RESISTIVITY")) {
    prior.kind = keltra::PriorKind::kResistivity;
    at = 11;
  } else {
    return false;
  }
  const std::string number = Trim(std::string_view(upper).substr(at));
  // Two digits at most, so std::stoi cannot overflow. "depth 0" passes here and is refused in
  // ParsePriors with a message of its own.
  if (number.empty() || number.size() > 2 || !std::all_of(number.begin(), number.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      }))
    return false;
  prior.index = std::stoi(number);
  return true;
}

// One spelling for each prior: "DEPTH 01" and "depth 1" both become "depth 1", which lets
// ParsePriors find duplicates by this text.
std::string WhatText(const SoundingPrior& prior) {
  return std::string(prior.kind == keltra::PriorKind::kDepth ? "depth " : "resistivity ") +
         std::to_string(prior.index);
}

}  // namespace

PriorFileError PriorError(const SoundingPrior& prior, const std::string& why) {
  return PriorFileError("line " + std::to_string(prior.lineNumber) + " \"" + prior.line +
                        "\": " + why);
}

std::vector<SoundingPrior> ParsePriors(const std::string& text) {
  std::vector<SoundingPrior> priors;
  std::map<std::pair<std::string, std::string>, int> seen;
  std::size_t start = 0;
  int lineNumber = 0;
  bool first = true;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(std::string_view(text).substr(start, end - start));
    // Moved on before any `continue`, or a skipped line would be read for ever. Skipped lines are
    // counted too, so that messages give the line's number in the file.
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    SoundingPrior prior;
    prior.lineNumber = lineNumber;
    prior.line = line;
    const std::vector<std::string> fields = Fields(line);
    // A first line whose value is no number and whose `what` is none is a header.
    SoundingPrior probe;
    // Both tests must fail for a header: "12,depth 1,abc,1.05" has a good `what`, so it is taken
    // as a prior and refused for its value instead of being silently skipped. Only the first line
    // that is neither blank nor a comment can be a header.
    const bool header = first && (fields.size() < 3 || !CellNumber(fields[2])) &&
                        (fields.size() < 2 || !ParseWhat(fields[1], probe));
    first = false;
    if (header) continue;
    if (fields.size() != 4)
      throw PriorError(prior, "expected sounding,what,value,uncertainty (" +
                                  std::to_string(fields.size()) + " fields)");
    prior.sounding = keltra::KeepLettersDigits(fields[0]);
    if (prior.sounding.empty()) throw PriorError(prior, "no sounding number");
    if (!ParseWhat(fields[1], prior))
      throw PriorError(
          prior, "what is \"depth N\" or \"resistivity N\" (N from 1), not \"" + fields[1] + "\"");
    if (prior.index < 1)
      throw PriorError(prior, "interfaces and layers are counted from 1 at the top");
    // Depth N is the bottom of layer N and needs a layer below it, so N must stay under the limit;
    // a resistivity N may equal it.
    if (prior.kind == keltra::PriorKind::kDepth && prior.index >= keltra::kMaxFewLayers)
      throw PriorError(prior, "depth " + std::to_string(prior.index) + " needs more than " +
                                  std::to_string(keltra::kMaxFewLayers) + " layers");
    if (prior.kind == keltra::PriorKind::kResistivity && prior.index > keltra::kMaxFewLayers)
      throw PriorError(prior, "resistivity " + std::to_string(prior.index) + " needs more than " +
                                  std::to_string(keltra::kMaxFewLayers) + " layers");
    const std::optional<double> value = CellNumber(fields[2]);
    // Written as "not above 0" so that a NaN is refused as well; the factor's test below does the
    // same.
    if (!value || !(*value > 0))
      throw PriorError(prior, "the value must be a number above 0, not \"" + fields[2] + "\"");
    if (prior.kind == keltra::PriorKind::kResistivity &&
        (*value < keltra::kMinResistivity || *value > keltra::kMaxResistivity))
      throw PriorError(prior, "a resistivity must be from 0.001 to 1000000 ohm-m");
    prior.value = *value;
    if (keltra::AsciiUpper(fields[3]) == "FIXED") {
      prior.fixed = true;
    } else {
      const std::optional<double> factor = CellNumber(fields[3]);
      if (!factor || !(*factor > 1))
        throw PriorError(prior,
                         "the uncertainty is a factor above 1 (1.05: within 5 %) or "
                         "\"fixed\", not \"" +
                             fields[3] + "\"");
      prior.factor = *factor;
    }
    // A second value for the same quantity is refused even when it equals the first; the map keeps
    // the line number of the first for the message.
    const auto key = std::make_pair(prior.sounding, WhatText(prior));
    if (const auto [at, inserted] = seen.emplace(key, lineNumber); !inserted)
      throw PriorError(prior, WhatText(prior) + " of sounding " + prior.sounding +
                                  " is given on line " + std::to_string(at->second) + " already");
    priors.push_back(prior);
  }
  if (priors.empty()) throw PriorFileError("no prior in the file");
  CheckPriorOrder(priors);
  return priors;
}

// Depth 2 with resistivity 2 gives 3: the depth needs a layer under it. No priors give 0.
int LayersNeeded(const std::vector<SoundingPrior>& priors) {
  int needed = 0;
  for (const SoundingPrior& p : priors)
    needed = std::max(needed, p.kind == keltra::PriorKind::kDepth ? p.index + 1 : p.index);
  return needed;
}

// Every prior gets the same `index`, so the list must hold one sounding's priors only. Indexes go
// from 1-based to 0-based, and depths alone are converted: 4.5 m becomes about 14.76 ft. The
// factor is a ratio and holds in either unit.
std::vector<keltra::LinePrior> EnginePriors(const std::vector<SoundingPrior>& priors,
                                            std::size_t index, bool feet) {
  std::vector<keltra::LinePrior> engine;
  for (const SoundingPrior& p : priors) {
    const bool depth = p.kind == keltra::PriorKind::kDepth;
    const double value = depth && feet ? p.value / keltra::kMetresPerFootExact : p.value;
    engine.push_back(
        {index, p.kind, static_cast<std::size_t>(p.index - 1), value, p.factor, p.fixed});
  }
  return engine;
}

// Compares every pair, so depths 1 and 3 are checked even when depth 2 is not given. Equal depths
// are refused too, as the layer between them would have no thickness. The error quotes the line of
// the higher index and names the other.
void CheckPriorOrder(const std::vector<SoundingPrior>& priors) {
  for (const SoundingPrior& a : priors)
    for (const SoundingPrior& b : priors)
      if (a.kind == keltra::PriorKind::kDepth && b.kind == keltra::PriorKind::kDepth &&
          a.sounding == b.sounding && a.index < b.index && !(a.value < b.value))
        throw PriorError(b, "depth " + std::to_string(b.index) + " is not below depth " +
                                std::to_string(a.index) + " (line " + std::to_string(a.lineNumber) +
                                ")");
}

}  // namespace survey
