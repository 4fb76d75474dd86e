#pragma once

// A sounding of any collinear four-electrode array as its files hold it: where it was made, and
// each reading with where its electrodes stood, its apparent resistivity and its error.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "keltra/electrodes.h"
#include "keltra/export.h"
#include "keltra/length_unit.h"

namespace keltra {

/// The arrays a sounding may be made with. kGeneral: electrodes that make none of the others
/// (or readings of several).
enum class ArrayKind { kWenner, kSchlumberger, kDipoleDipole, kPoleDipole, kPolePole, kGeneral };

/// "wenner", "schlumberger", "dipole-dipole", "pole-dipole", "pole-pole", "general".
KELTRA_ENGINE_EXPORT std::string_view ArrayName(ArrayKind array);
/// The array a name stands for, in any letter case, with a blank or an underscore for the hyphen
/// ("Dipole Dipole"); none for any other text.
KELTRA_ENGINE_EXPORT std::optional<ArrayKind> ArrayOfName(std::string_view name);

struct ArrayReading {
  Electrodes electrodes;                // in the sounding's unit
  double apparentResistivity = 0;       // ohm-m
  std::optional<double> relativeError;  // a fraction: 0.03 for 3 %
  int line = 0;                         // the line of its file, from 1
};

struct ArraySounding {
  std::string title;
  keltra::LengthUnit unit = keltra::LengthUnit::kMetres;  // of the electrodes' positions
  std::optional<double> x, y, elevation;
  std::string date;  // as written
  ArrayKind array = ArrayKind::kGeneral;
  std::vector<ArrayReading> readings;  // in the order of the file

  /// True when the readings have errors (the readers give every reading one, or none).
  bool hasErrors() const { return !readings.empty() && readings.front().relativeError; }
};

/// What is collapsed in a reading's electrodes, in words ("M stands on N at 2.5"): an electrode
/// at infinity where A or M stands, a potential electrode on a current electrode, M on N, A on
/// B, or positions whose terms cancel (K infinite); empty for electrodes an array can have.
KELTRA_ENGINE_EXPORT std::string CollapsedGeometry(const Electrodes& electrodes);

/// The geometric factor K = 2 pi / (1/AM - 1/BM - 1/AN + 1/BN) of the electrodes (a term with B
/// or N at infinity left out), in the positions' unit: rho_a = K V / I. None where the geometry
/// is collapsed.
KELTRA_ENGINE_EXPORT std::optional<double> GeometricFactorIfAny(const Electrodes& electrodes);

/// The array all of `readings` make: the first of Wenner, Schlumberger (Wenner's readings are
/// Schlumberger's too), dipole-dipole, pole-dipole and pole-pole that each of them makes, else
/// kGeneral. Positions within a millionth of the spread of where the array puts them count.
KELTRA_ENGINE_EXPORT ArrayKind ArrayOfElectrodes(std::span<const Electrodes> readings);
/// Whether one reading's electrodes make `array` (kGeneral: any).
KELTRA_ENGINE_EXPORT bool MakesArray(ArrayKind array, const Electrodes& electrodes);

/// The length a sounding of `array` is plotted against: a (Wenner), AB/2 (Schlumberger), the
/// distance between the dipoles' centres (dipole-dipole), from A to the centre of MN
/// (pole-dipole), AM (pole-pole); for any other array half the spread of the electrodes on the
/// line (AB/2 where A and B are the outermost).
KELTRA_ENGINE_EXPORT double ArraySpacing(ArrayKind array, const Electrodes& electrodes);
/// That length's name: "a", "AB/2", "dipole distance", "A to MN", "AM", "half spread".
KELTRA_ENGINE_EXPORT std::string_view ArraySpacingName(ArrayKind array);

/// The length that tells a sounding's segments apart (the readings made with one potential
/// dipole): MN/2 for Schlumberger, the dipoles' length for dipole-dipole and MN for
/// pole-dipole; 0 for arrays of one segment.
KELTRA_ENGINE_EXPORT double SegmentLength(ArrayKind array, const Electrodes& electrodes);

/// The electrodes of a reading of `array` at `spacing` (ArraySpacing) in the segment of
/// `segment` (SegmentLength; unused for arrays of one segment), as a file of that array's
/// spacings puts them; none for kGeneral, or where the segment does not fit the spacing (MN/2
/// not below AB/2, a dipole-dipole or pole-dipole spacing within its dipoles).
KELTRA_ENGINE_EXPORT std::optional<Electrodes> ArrayElectrodes(ArrayKind array, double spacing,
                                                               double segment);

/// The depth above which half the response to thin horizontal layers lies over a uniform earth
/// (the median depth of investigation): 0.52 a for Wenner, 0.87 AM for pole-pole. The electrodes
/// must not be collapsed.
KELTRA_ENGINE_EXPORT double MedianDepthOfInvestigation(const Electrodes& electrodes);

}  // namespace keltra
