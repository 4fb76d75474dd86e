/*
 * Checks a set of readings, throwing EngineError at the first one that breaks a rule, with its
 * index in the message. Reading 0 decides whether the set carries relative errors and the others
 * must agree with it, so HaveErrors needs to look at one reading only.
 */
#include "keltra/reading.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "keltra/array_response.h"
#include "keltra/engine_error.h"

namespace keltra {

namespace {

std::string Text(double x) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", x);
  return buffer;
}

}  // namespace

bool HaveErrors(std::span<const Reading> readings) {
  return !readings.empty() && readings[0].relativeError > 0;
}

void CheckReadings(std::span<const Reading> readings) {
  if (readings.empty()) throw EngineError(EngineFailure::kInvalidInput, "there are no readings");
  const bool errors = HaveErrors(readings);
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    const std::string which = "reading " + std::to_string(i) + ": ";
    try {
      CheckElectrodes(r.electrodes);
    } catch (const EngineError& e) {
      throw EngineError(e.failure(), which + e.what());
    }
    // Written as a negation so that NaN, which fails the comparison, is refused too.
    if (!(r.apparentResistivity > 0) || !std::isfinite(r.apparentResistivity))
      throw EngineError(
          EngineFailure::kInvalidInput,
          which + "the apparent resistivity must be positive, not " + Text(r.apparentResistivity));
    const double e = r.relativeError;
    if (!(e >= 0) || !(e < 1))
      throw EngineError(
          EngineFailure::kInvalidInput,
          which + "the relative error must be from 0 to below 1 (100 %), not " + Text(e));
    // Errors of 0.02 and 0 throw at reading 1. A negative error in reading 0 counts as none in
    // HaveErrors, but the range test above refuses it.
    if ((e > 0) != errors)
      throw EngineError(EngineFailure::kInvalidInput,
                        which + (errors ? "has no error where reading 0 has one"
                                        : "has an error where reading 0 has none"));
  }
}

}  // namespace keltra
