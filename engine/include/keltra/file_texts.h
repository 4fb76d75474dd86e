#pragma once

// The sounding files (FLD, a field curve; DGT, a curve read off at 1/8 decade) and the model file
// (LYR) as text, in plain records counted from 0. The engine reads and writes text only; the
// caller reads and writes the file. Lines end in CR LF; numbers are single precision, in the
// shortest form that reads back, as KELTRA writes them.
//
//   const keltra::SoundingRecord s = keltra::SoundingFromText(textOfTheFile);
//   const std::string lyr = keltra::TextOfModel({s.title, s.unit, earth});

#include <string>
#include <string_view>
#include <vector>

#include "keltra/earth.h"
#include "keltra/export.h"

namespace keltra {

/// What a sounding file holds: its title, its unit's text as written ("METERS", "FEET" or any
/// other) and its points, spacing a and apparent resistivity (ohm-m).
struct SoundingRecord {
  std::string title;
  std::string unit;
  std::vector<double> spacings;
  std::vector<double> resistivities;
};

/// Reads every point of a sounding file's text, however many (KELTRA reads the first 45). Throws
/// EngineError kTextEndsEarly for a text that ends inside a point.
KELTRA_ENGINE_EXPORT SoundingRecord SoundingFromText(std::string_view text);

/// The file's text. Throws EngineError kInvalidInput for spacings and resistivities of two
/// lengths or more than 45 points, which KELTRA could not read back whole.
KELTRA_ENGINE_EXPORT std::string TextOfSounding(const SoundingRecord& sounding);

/// What a model file holds: title, the unit of its depths, and the earth.
struct ModelRecord {
  std::string title;
  std::string unit;
  Earth earth;
};

/// Reads a model file's text: the layer count, then each layer's depth to its bottom (the last
/// one's, 99999, is no depth) and resistivity. Throws kTextEndsEarly for a text that ends before
/// its last layer, kInvalidInput for a count outside 1..45.
KELTRA_ENGINE_EXPORT ModelRecord ModelFromText(std::string_view text);

/// The file's text, the bottom layer at depth 99999. Throws kInvalidInput for an earth that is
/// none (CheckEarth) or of more than 45 layers.
KELTRA_ENGINE_EXPORT std::string TextOfModel(const ModelRecord& model);

}  // namespace keltra
