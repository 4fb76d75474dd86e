/*
 * Reads a sounding's unit line, checks and tidies its field points, counts the points in its text
 * and puts engine errors into words. Unusable data is reported by throwing SoundingFailure with
 * the offending point or line in the message, while points merged into one are no failure and come
 * back as notes. The unit passed to TidyFieldPoints goes into the wording of messages; no value is
 * converted.
 */
#include "survey/sounding_checks.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "keltra/ascii.h"
#include "survey/sounding_interpretation.h"

namespace survey {

namespace {

std::string Length(float value, kelsub::LengthUnit unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return std::string(text) + (unit == kelsub::LengthUnit::kFeet ? " ft" : " m");
}

std::string Value(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

// The whole line, less its outer white space, must be one of the words: " ft " is feet, but "ft."
// or "10 ft" gives nullopt.
std::optional<kelsub::LengthUnit> UnitOfLine(std::string_view line) {
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
    line.remove_prefix(1);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
    line.remove_suffix(1);
  const std::string word = kelsub::AsciiUpper(line);
  if (word == "FEET" || word == "FT") return kelsub::LengthUnit::kFeet;
  if (word == "METERS" || word == "METRES" || word == "M") return kelsub::LengthUnit::kMetres;
  return std::nullopt;
}

kelsub::LengthUnit UnitOfLineOrFailure(std::string_view line) {
  if (const std::optional<kelsub::LengthUnit> unit = UnitOfLine(line)) return *unit;
  throw SoundingFailure("the unit line \"" + std::string(line) +
                        "\" is neither feet nor metres (FEET, FT, METERS, METRES or M)");
}

// Checks the points, then merges neighbours of equal spacing in place. The arrays are used from
// index 1. Both checking loops finish before anything is written, so a sounding that is refused is
// left unchanged.
std::vector<std::string> TidyFieldPoints(kelsub::Sounding& s, kelsub::LengthUnit unit) {
  const int n = s.pointCount;
  for (int i = 1; i <= n; ++i) {
    // Written as !(x > 0) so that NaN is refused too; isfinite then refuses infinity.
    if (!(s.spacings[i] > 0) || !std::isfinite(s.spacings[i]))
      throw SoundingFailure("spacings must be above 0 (point " + std::to_string(i) + ": " +
                            Length(s.spacings[i], unit) + ")");
    if (!(s.resistivities[i] > 0) || !std::isfinite(s.resistivities[i]))
      throw SoundingFailure("apparent resistivities must be above 0 (point " + std::to_string(i) +
                            ": " + Value(s.resistivities[i]) + " ohm-m)");
  }
  // Equal neighbours pass here and are merged below. The merge looks at neighbours, so it depends
  // on this order to find equal spacings side by side.
  for (int i = 2; i <= n; ++i)
    if (s.spacings[i] < s.spacings[i - 1])
      throw SoundingFailure("spacings must increase (point " + std::to_string(i) + ": " +
                            Length(s.spacings[i], unit) + " after " +
                            Length(s.spacings[i - 1], unit) + ")");
  std::vector<std::string> notes;
  int kept = 0;
  for (int i = 1; i <= n;) {
    int last = i;
    // Logarithms are summed in double and their mean turned back: resistivities 100 and 400 at one
    // spacing give 200, not 250.
    double logSum = std::log(static_cast<double>(s.resistivities[i]));
    while (last < n && s.spacings[last + 1] == s.spacings[i])
      logSum += std::log(static_cast<double>(s.resistivities[++last]));
    ++kept;
    // `kept` never exceeds `i`, so writing here cannot overwrite a point still to be read. Notes
    // give the point numbers from before merging.
    s.spacings[kept] = s.spacings[i];
    s.resistivities[kept] = static_cast<float>(std::exp(logSum / (last - i + 1)));
    if (last > i)
      notes.push_back("points " + std::to_string(i) + (last == i + 1 ? " and " : " to ") +
                      std::to_string(last) + " at " + Length(s.spacings[i], unit) +
                      " averaged into one (the geometric mean of their resistivities)");
    i = last + 1;
  }
  s.pointCount = static_cast<std::int16_t>(kept);
  s.resistivityCount = s.pointCount;
  return notes;
}

// An estimate from the layout alone: it skips two lines and halves the number of items after them,
// without checking that they are numbers. "10,100 20 50" counts as 2 points, and an odd item at
// the end is dropped.
int PointsInSoundingText(std::string_view text) {
  // Text ends at a Ctrl-Z, the DOS end-of-file mark; without one the whole text is kept.
  text = text.substr(0, text.find('\x1a'));
  for (int line = 0; line < 2 && !text.empty(); ++line) {
    const std::size_t end = text.find_first_of("\r\n");
    text.remove_prefix(end == std::string_view::npos ? text.size() : end);
    // CR LF is tried first so that it counts as one line end, not two; a lone CR or LF ends a line
    // as well.
    if (text.starts_with("\r\n"))
      text.remove_prefix(2);
    else if (!text.empty())
      text.remove_prefix(1);
  }
  int items = 0;
  bool inItem = false;
  for (char ch : text) {
    const bool separator = std::isspace(static_cast<unsigned char>(ch)) || ch == ',';
    if (!separator && !inItem) ++items;
    inItem = !separator;
  }
  return items / 2;
}

std::string EngineFailureInWords(const keltra::EngineError& error) {
  switch (error.failure()) {
    case keltra::EngineFailure::kNotPositive:
      return "a spacing, resistivity or depth is not above 0";
    case keltra::EngineFailure::kDivisionByZero:
      return "two points or layers stand at one depth, or a value is 0";
    case keltra::EngineFailure::kOutOfRange:
      return "a depth or misfit grew beyond the range of the numbers";
    case keltra::EngineFailure::kNoPossibleModel:
      return "no layered earth gives this curve: it falls faster than any earth's can";
    case keltra::EngineFailure::kInvalidInput:
    // No wording of their own: these fall to the engine's message below.
    case keltra::EngineFailure::kTextEndsEarly: break;
  }
  return error.what();
}

}  // namespace survey
