/*
 * Computes the apparent resistivity curve of a layered model and its misfit to the observed one.
 * ForwardModel takes the resistivity transform at the abscissae, convolves it with the filter and
 * compares the result. The filter must be set first, since SetUpAbscissae uses its shift and
 * sampling rate, and the abscissae must be in the tables before ForwardModel runs.
 */
#include "keltra/detail/wenner_filter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "checks.h"
#include "keltra/detail/resistivity_transform.h"
#include "keltra/engine_error.h"

namespace keltra {

static_assert(kMaxSamples <= keltra::TransformCache::kLanes &&
                  keltra::kMaxPoints <= keltra::TransformCache::kLayers,
              "the forward model's exponentials are kept for the largest curve");

void InitWennerFilter(WennerFilter& filter) {
  static constexpr float kCoefficients[] = {0.0006f,  -0.0042f, 0.0193f,  -0.1029f, 0.5670f,
                                            -1.7514f, 1.2348f,  0.8415f,  0.1380f,  0.0589f,
                                            -0.0086f, 0.0091f,  -0.0031f, 0.0008f};
  filter = WennerFilter{};
  filter.coefficientCount = 14;
  // Coefficients sit at 1 to 14, as the other arrays here count from 1.
  std::copy(std::begin(kCoefficients), std::end(kCoefficients), filter.coefficients.begin() + 1);
  filter.filterShift = 1.6258f;
  filter.samplesPerDecade = 8;
}

void SetUpAbscissae(const WennerFilter& filter, float firstSpacing, int sampleCount,
                    SamplingTables& tables) {
  // A count of 0 or less still gives one abscissa.
  const int m = std::clamp(sampleCount, 1, kMaxSamples);
  const float r = kDigitizingStep;
  const float power = std::pow(r, static_cast<float>(2 * filter.samplesPerDecade));  // near 100
  const float shifted = firstSpacing * filter.filterShift;
  // Sampling starts two decades below the shifted first spacing: a spacing of 1 gives about 1.6258
  // / 100 = 0.016.
  tables.abscissae[1] = shifted / power;
  for (int b = 2; b <= m; ++b) tables.abscissae[b] = tables.abscissae[b - 1] * r;
  tables.sampleCount = static_cast<std::int16_t>(m);
}

void FilterConvolution(const WennerFilter& filter, const SamplingTables& tables, int layerCount,
                       keltra::PointArray& calculated) {
  // The filter runs at 1/4 decade over samples 1/8 decade apart: odd samples give the odd
  // outputs, even samples the even ones.
  std::array<float, kMaxSamples / 2 + 2> odd{}, even{};
  std::array<float, keltra::kMaxPoints / 2 + 2> oddOut{}, evenOut{};
  const int m = tables.sampleCount;
  int oddCount = 0, evenCount = 0;
  for (int b = 1; b <= m; b += 2)
    odd[static_cast<std::size_t>(++oddCount)] = tables.transformValues[b];
  for (int b = 2; b <= m; b += 2)
    even[static_cast<std::size_t>(++evenCount)] = tables.transformValues[b];
  // Five layers give three odd outputs (1, 3, 5) and two even ones (2, 4), which are interleaved
  // again below.
  const int oddOutputs = (layerCount + 1) / 2;
  const int evenOutputs = layerCount / 2;
  keltra::Convolve(odd, oddOut, oddOutputs, filter.coefficients, filter.coefficientCount);
  keltra::Convolve(even, evenOut, evenOutputs, filter.coefficients, filter.coefficientCount);
  for (int j = 1; j <= oddOutputs; ++j) calculated[static_cast<std::size_t>(2 * j - 1)] = oddOut[j];
  for (int j = 1; j <= evenOutputs; ++j) calculated[static_cast<std::size_t>(2 * j)] = evenOut[j];
}

// The model has as many layers as the curve has points, so layerCount also sets how many values
// are calculated and compared.
float ForwardModel(const WennerFilter& filter, SamplingTables& tables, int layerCount,
                   const keltra::PointArray& thicknesses, keltra::PointArray& layerRho,
                   float lastLayerRho, const keltra::PointArray& observed,
                   keltra::PointArray& calculated) {
  if (layerCount < 1) ThrowDivisionByZero("a model of no layers");
  // The transform below is taken at layerCount + kExtraSamples abscissae, so the tables must hold
  // at least that many.
  if (layerCount > keltra::kMaxPoints || tables.sampleCount < layerCount + kExtraSamples)
    throw std::out_of_range("ForwardModel: sampling tables too small for the model");
  // A nonzero lastLayerRho overwrites the bottom resistivity in the caller's array, and the change
  // outlasts the call; 0 keeps the value there.
  if (lastLayerRho != 0.0f) layerRho[static_cast<std::size_t>(layerCount)] = lastLayerRho;
  const int m = layerCount + kExtraSamples;
  keltra::ResistivityTransform(layerCount, tables.abscissae, thicknesses, layerRho,
                               tables.transformValues, m, tables.cache);
  FilterConvolution(filter, tables, layerCount, calculated);
  return keltra::RmsPercent(observed, calculated, layerCount);
}

}  // namespace keltra
