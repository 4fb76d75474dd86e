#pragma once

// One reading of a sounding as the fits take it: where its electrodes stood, what it measured,
// and how well.

#include <span>

#include "keltra/electrodes.h"
#include "keltra/export.h"

namespace keltra {

/// A reading: its electrodes (any array; see array_response.h), the apparent resistivity it
/// gives (ohm-m, K V / I with K from the electrodes), and its relative error as a fraction (0.03
/// for 3 %), or 0 when the sounding states none. A sounding's readings have errors all or none.
struct Reading {
  Electrodes electrodes;
  double apparentResistivity = 0;
  double relativeError = 0;
};

/// Throws EngineError naming the reading (counted from 0) and its value when: there are none;
/// electrodes are off the line or collapsed (CheckElectrodes); an apparent resistivity is not
/// positive and finite; an error is not finite, negative or at least 1 (100 %); or some readings
/// have errors and others not.
KELTRA_ENGINE_EXPORT void CheckReadings(std::span<const Reading> readings);

/// Whether the readings state their errors (the first one's is above 0; CheckReadings holds
/// the rest to it).
KELTRA_ENGINE_EXPORT bool HaveErrors(std::span<const Reading> readings);

}  // namespace keltra
