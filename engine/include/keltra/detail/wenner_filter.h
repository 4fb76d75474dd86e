#pragma once

// The Wenner filter set and the forward model of a layered earth through it (the WENN module of
// the interpretation).

#include <array>
#include <cstdint>

#include "keltra/detail/resistivity_transform.h"
#include "keltra/detail/sounding.h"

namespace keltra {

/// The Wenner-array filter set: filled once at start-up by InitWennerFilter, read-only after.
struct WennerFilter {
  std::int16_t coefficientCount = 0;     // 14
  std::array<float, 21> coefficients{};  // 1..20, of which 1..14 are used
  float filterShift = 0;                 // 1.6258: coefficient 9 samples at 1.6258 a
  std::int16_t samplesPerDecade = 0;     // 8
};

/// Fills the filter set. Coefficient 1 goes with the smallest abscissa; together they sum to
/// 0.9998.
void InitWennerFilter(WennerFilter& filter);

/// Abscissae beyond the digitized points: 2 x 14, so the 14-coefficient filter at 1/4 decade
/// reaches from point 1 to point N over the 1/8-decade samples.
inline constexpr int kExtraSamples = 28;
/// Room for a 45-point curve: the tables are sized from the largest curve a sounding holds.
inline constexpr int kMaxSamples = keltra::kMaxPoints + kExtraSamples;

/// The sampling tables of the forward model, numbered 1..sampleCount (element 0 unused).
struct SamplingTables {
  std::int16_t sampleCount = 0;  // M = N + 28
  std::array<float, kMaxSamples + 1> abscissae{};
  std::array<float, kMaxSamples + 1> transformValues{};
  // The exponentials of the last abscissae and thicknesses the forward model met, used again
  // while only the resistivities change.
  keltra::TransformCache cache;
};

/// The 1/8-decade step of a digitized curve, 10^(1/8), in single precision.
inline constexpr float kDigitizingStep = 1.333521f;

/// x(1) = X1 x filterShift / r^(2 x samplesPerDecade), with r^16 a power of the single-precision r,
/// then x(b) = x(b - 1) x r for b = 2..M, each product a float. M is held to 1..kMaxSamples.
void SetUpAbscissae(const WennerFilter& filter, float firstSpacing, int sampleCount,
                    SamplingTables& tables);

/// calculated(m) = sum over k of coefficients(k) x T(m + 2(k - 1)), m = 1..layerCount: the odd and
/// the even transform values convolved separately, into the odd and the even outputs.
void FilterConvolution(const WennerFilter& filter, const SamplingTables& tables, int layerCount,
                       keltra::PointArray& calculated);

/// The forward model of a layered earth at the digitized spacings: when `lastLayerRho` is not 0
/// it first becomes the bottom layer's resistivity, then the transform at all M = N + 28
/// abscissae, the filter convolution into calculated(1..N), and the return value, the RMS percent
/// of `observed` against `calculated` over the N points. layerCount must be 1..45 (0 or less
/// throws EngineError kDivisionByZero, as the RMS of no points is 1/0); so does an observed value
/// of 0 or a zero divisor in the transform. Allocates nothing. The exponentials are
/// kept in `tables` and used again while the abscissae and thicknesses stay the same to the bit.
float ForwardModel(const WennerFilter& filter, SamplingTables& tables, int layerCount,
                   const keltra::PointArray& thicknesses, keltra::PointArray& layerRho,
                   float lastLayerRho, const keltra::PointArray& observed,
                   keltra::PointArray& calculated);

}  // namespace keltra
