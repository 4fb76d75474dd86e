/*
 * Puts a sounding's raw points in order before a curve is fitted to them, and turns what goes
 * wrong into sentences for people. The unit comes first, because the messages about points quote
 * spacings in it. The points are then checked, and readings that share a spacing are merged in
 * place, which shortens the arrays. Bad input ends in a SoundingFailure, while changes that were
 * made come back as notes.
 */
#include "survey/interpret/sounding_checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "keltra/detail/ascii.h"
#include "survey/files/text_encoding.h"
#include "survey/interpret/sounding_interpretation.h"

namespace survey {

namespace {

std::string Length(float value, keltra::LengthUnit unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return std::string(text) + (unit == keltra::LengthUnit::kFeet ? " ft" : " m");
}

std::string Value(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

}  // namespace

// Trims, uppercases and compares whole words: " feet" with a trailing CR gives kFeet, while
// "FEET." or an empty line gives none. The casts are needed because std::isspace is undefined for
// negative values, which bytes above 127 are where char is signed.
std::optional<keltra::LengthUnit> UnitOfLine(std::string_view line) {
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
    line.remove_prefix(1);
  while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
    line.remove_suffix(1);
  const std::string word = keltra::AsciiUpper(line);
  if (word == "FEET" || word == "FT") return keltra::LengthUnit::kFeet;
  if (word == "METERS" || word == "METRES" || word == "M") return keltra::LengthUnit::kMetres;
  return std::nullopt;
}

keltra::LengthUnit UnitOfLineOrFailure(std::string_view line) {
  if (const std::optional<keltra::LengthUnit> unit = UnitOfLine(line)) return *unit;
  // Quoted as the PC showed it: no raw byte of the file reaches a terminal.
  throw SoundingFailure("the unit line " + QuotedFileLine(line) +
                        " is neither feet nor metres (FEET, FT, METERS, METRES or M)");
}

std::vector<std::string> TidyFieldPoints(std::vector<float>& spacings,
                                         std::vector<float>& resistivities,
                                         keltra::LengthUnit unit) {
  const std::size_t n = spacings.size();
  auto point = [](std::size_t i) { return std::to_string(i + 1); };
  for (std::size_t i = 0; i < n; ++i) {
    // The reader gives an infinity for a number beyond single precision: no sounding holds one.
    for (const auto& [value, what] :
         {std::pair{spacings[i], "spacing"}, std::pair{resistivities[i], "apparent resistivity"}})
      if (std::isinf(value))
        throw SoundingFailure("point " + point(i) + ": the " + what +
                              " is beyond the range of the numbers a sounding holds (3.4E+38)");
    // Written as !(x > 0) so that a NaN is refused too: it fails every such comparison. The
    // logarithms below rely on these tests.
    if (!(spacings[i] > 0) || !std::isfinite(spacings[i]))
      throw SoundingFailure("spacings must be above 0 (point " + point(i) + ": " +
                            Length(spacings[i], unit) + ")");
    if (!(resistivities[i] > 0) || !std::isfinite(resistivities[i]))
      throw SoundingFailure("apparent resistivities must be above 0 (point " + point(i) + ": " +
                            Value(resistivities[i]) + " ohm-m)");
  }
  // Only a drop is refused. Equal neighbours pass, and as the order is now known to rise, repeats
  // stand side by side for the merging below.
  for (std::size_t i = 1; i < n; ++i)
    if (spacings[i] < spacings[i - 1])
      throw SoundingFailure("spacings must increase (point " + point(i) + ": " +
                            Length(spacings[i], unit) + " after " + Length(spacings[i - 1], unit) +
                            ")");
  std::vector<std::string> notes;
  std::size_t kept = 0;
  // i starts a run of equal spacings, last ends it and kept is the next free slot; kept never
  // passes i, so no unread point is overwritten. With spacings 10, 20, 20, 40 and resistivities
  // 100, 50, 200, 80, the run at 20 becomes sqrt(50 * 200) = 100, three points remain and the note
  // names points 2 and 3.
  for (std::size_t i = 0; i < n;) {
    std::size_t last = i;
    double logSum = std::log(static_cast<double>(resistivities[i]));
    // Exact equality: 20 and 20.01 stay two points.
    while (last + 1 < n && spacings[last + 1] == spacings[i])
      logSum += std::log(static_cast<double>(resistivities[++last]));
    spacings[kept] = spacings[i];
    resistivities[kept] = static_cast<float>(std::exp(logSum / static_cast<double>(last - i + 1)));
    ++kept;
    if (last > i)
      notes.push_back("points " + point(i) + (last == i + 1 ? " and " : " to ") + point(last) +
                      " at " + Length(spacings[i], unit) +
                      " averaged into one (the geometric mean of their resistivities)");
    i = last + 1;
  }
  spacings.resize(kept);
  resistivities.resize(kept);
  return notes;
}

// The record's arrays count from 1, the vectors from 0, hence the + 1 on each copy. Slots past the
// new, perhaps smaller, count keep their old values, so readers must stop at pointCount.
std::vector<std::string> TidyFieldPoints(keltra::Sounding& s, keltra::LengthUnit unit) {
  const auto n = static_cast<std::size_t>(std::clamp<int>(s.pointCount, 0, keltra::kMaxPoints));
  std::vector<float> spacings(s.spacings.begin() + 1, s.spacings.begin() + 1 + n);
  std::vector<float> resistivities(s.resistivities.begin() + 1, s.resistivities.begin() + 1 + n);
  std::vector<std::string> notes = TidyFieldPoints(spacings, resistivities, unit);
  std::copy(spacings.begin(), spacings.end(), s.spacings.begin() + 1);
  std::copy(resistivities.begin(), resistivities.end(), s.resistivities.begin() + 1);
  s.pointCount = static_cast<std::int16_t>(spacings.size());
  s.resistivityCount = s.pointCount;
  return notes;
}

std::string EngineFailureInWords(const keltra::EngineError& error) {
  // There is no default, so a compiler can warn when a new failure has no sentence. The last two
  // cases fall through to the engine's own text.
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
    case keltra::EngineFailure::kTextEndsEarly: break;
  }
  return error.what();
}

}  // namespace survey
