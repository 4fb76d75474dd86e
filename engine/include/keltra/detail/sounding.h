#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "keltra/length_unit.h"

namespace keltra {

/// Points a sounding holds, and layers a model holds (one layer per digitized point).
inline constexpr int kMaxPoints = 45;

/// Values of points 1..45; element 0 is never used, so point i is element i.
using PointArray = std::array<float, kMaxPoints + 1>;

/// What a sounding's points are: as measured in the field, or read off a curve at 1/8 decade.
enum class SoundingKind { kNone, kField, kDigitized };

/// The kind as its files and screens name it: "FLD", "DGT", or "" for none.
constexpr std::string_view KindText(SoundingKind kind) {
  return kind == SoundingKind::kField ? "FLD" : kind == SoundingKind::kDigitized ? "DGT" : "";
}

/// The kind a file extension names ("FLD" or "DGT"); kNone for any other.
constexpr SoundingKind KindOfExtension(std::string_view extension) {
  return extension == "FLD"   ? SoundingKind::kField
         : extension == "DGT" ? SoundingKind::kDigitized
                              : SoundingKind::kNone;
}

inline constexpr std::string_view kFeetText = "FEET";
inline constexpr std::string_view kMetresText = "METERS";

/// The unit a text names: "FEET", "METERS", or kNone for any other (empty, or a file's own text).
constexpr LengthUnit UnitOf(std::string_view text) {
  return text == kFeetText     ? LengthUnit::kFeet
         : text == kMetresText ? LengthUnit::kMetres
                               : LengthUnit::kNone;
}

/// The current sounding: one instance for the whole run, filled by keyboard entry or loading,
/// changed in place by editing, conversion and digitizing. The unit of length is not here: it is
/// the program state's `units`.
struct Sounding {
  std::string title;                        // survey area, a blank, the sounding number
  std::string soundingNumber;               // letters and digits only; empty for "no number"
  SoundingKind kind = SoundingKind::kNone;  // KindText(kind) is the extension of its file
  std::string fileName;                     // name in the survey-area directory, with extension
  std::int16_t pointCount = 0;        // 0..45; after digitizing, the number of digitized points
  std::int16_t resistivityCount = 0;  // resistivities typed so far
  PointArray spacings{};              // electrode spacing a, in the sounding's unit
  PointArray resistivities{};         // apparent resistivity, ohm-m
  PointArray digitizedSpacings{};     // 1/8 decade apart, element 1 the smallest
  PointArray digitizedResistivities{};
  bool convertedToMetres = false;  // its spacings were converted from feet (answer Y)
};

/// The digitized curve becomes the plotted one (a digitized sounding's spacings and resistivities
/// are its digitized points): points 1..pointCount, held to 45.
void PlotDigitizedCurve(Sounding& sounding);

/// The other way: the plotted points become the digitized curve, for a digitized sounding whose
/// points were typed, edited or tidied as plotted ones. Points 1..pointCount, held to 45.
void TakePlottedCurveAsDigitized(Sounding& sounding);

/// The answer Y to the conversion from feet to metres: the spacings times kMetresPerFoot (for a
/// digitized sounding its digitized spacings, which its plotted spacings then follow), and the
/// mark that they were converted. The unit's text, kept beside the sounding, becomes
/// kMetresText at the caller's.
void ConvertSpacingsToMetres(Sounding& sounding);

/// The result of an interpretation: one instance, overwritten by each interpretation.
struct LayeredModel {
  std::int16_t layerCount = 0;      // equals the interpreted curve's point count
  PointArray layerDepths{};         // depth to the bottom of layer i; the last is 99999
  PointArray layerResistivities{};  // ohm-m
};

/// A layered model as MORDAX reads it from a file: up to 90 layers as they stand, whatever limits
/// later steps set on the usable count.
inline constexpr int kMaxLayersRead = 90;
struct LayeredModelAsRead {
  std::int16_t layerCount = 0;
  std::array<float, kMaxLayersRead + 1> layerDepths{};
  std::array<float, kMaxLayersRead + 1> layerResistivities{};
};

/// Depth written for the unbounded bottom layer.
inline constexpr float kBottomLayerDepth = 99999.0f;

}  // namespace keltra
