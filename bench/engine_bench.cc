// The interpretation engine's inner loop and a whole interpretation, run by hand on one core:
//   taskset -c 2 build/bin/keltra-bench
// The forward model at N = 37 (65 abscissae, 36 layer boundaries) with new thicknesses on every
// call (the depth-shift search) and with the same thicknesses (the resistivity iteration), and a
// whole two-pass interpretation of 37 points. Two yardsticks beside them: a plain scalar forward
// model (one std::exp per abscissa and layer, no caching) and a vectorisable single-precision
// recurrence with an approximate exp. Aims: the forward model with the same thicknesses within
// 1.5x of the yardstick with the approximate exp; a whole interpretation within 6x of one plain
// scalar forward model.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bench/allocation_count.h"

#include "keltra/detail/interpretation.h"
#include "keltra/detail/resistivity_transform.h"
#include "keltra/detail/sounding.h"
#include "keltra/detail/wenner_filter.h"

namespace {

constexpr int kPoints = 37;
constexpr int kSamples = kPoints + keltra::kExtraSamples;

// A 37-point digitized curve over three layers (120, 15 and 400 ohm-m), from the forward model,
// with scatter.
keltra::Sounding ThreeLayerCurve(const keltra::WennerFilter& filter) {
  keltra::Sounding sounding;
  sounding.kind = keltra::SoundingKind::kDigitized;
  sounding.pointCount = kPoints;
  sounding.resistivityCount = kPoints;
  for (int i = 1; i <= kPoints; ++i)
    sounding.digitizedSpacings[i] =
        i == 1 ? 1.5f : sounding.digitizedSpacings[i - 1] * keltra::kDigitizingStep;
  keltra::Interpretation earth;
  keltra::StartInterpretation(earth, sounding, filter);
  earth.options.shiftFactor = 0.45f;
  earth.stepRatio = std::pow(10.0f, 0.125f);
  keltra::BuildDepths(earth);
  for (int i = 1; i <= kPoints; ++i) {
    earth.layerRho[i] = i <= 8 ? 120.0f : i <= 20 ? 15.0f : 400.0f;
    sounding.digitizedResistivities[i] = 1;
  }
  keltra::ForwardModel(filter, earth.tables, kPoints, earth.thicknesses, earth.layerRho, 0,
                       sounding.digitizedResistivities, earth.calculated);
  // Field scatter of 6 % keeps the first pass above its 2 % target, so both passes run.
  for (int i = 1; i <= kPoints; ++i)
    sounding.digitizedResistivities[i] = earth.calculated[i] * (i % 2 ? 1.06f : 0.94f);
  return sounding;
}

// A model ready for the forward model: the curve's own resistivities over layers at `shift`.
struct Model {
  keltra::WennerFilter filter;
  keltra::Sounding sounding;
  keltra::Interpretation run;

  explicit Model(float shift) {
    keltra::InitWennerFilter(filter);
    sounding = ThreeLayerCurve(filter);
    keltra::StartInterpretation(run, sounding, filter);
    keltra::ResetOptions(run);
    run.options.shiftFactor = shift;
    run.stepRatio = std::pow(10.0f, 0.125f);
    keltra::BuildDepths(run);
    for (int i = 1; i <= kPoints; ++i) run.layerRho[i] = sounding.digitizedResistivities[i];
  }
  float forward(const keltra::PointArray& thicknesses) {
    return keltra::ForwardModel(filter, run.tables, kPoints, thicknesses, run.layerRho, 0,
                                sounding.digitizedResistivities, run.calculated);
  }
};

void BM_ForwardModel37NewThicknesses(benchmark::State& state) {
  Model model(0.5f);
  Model other(0.45f);
  const keltra::PointArray thicknesses[2] = {model.run.thicknesses, other.run.thicknesses};
  int which = 0;
  for (auto _ : state) {
    float rms = model.forward(thicknesses[which]);
    which ^= 1;
    benchmark::DoNotOptimize(rms);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ForwardModel37NewThicknesses)->Unit(benchmark::kMicrosecond);

void BM_ForwardModel37SameThicknesses(benchmark::State& state) {
  Model model(0.5f);
  int step = 0;
  for (auto _ : state) {
    // A new resistivity each call, as the iteration gives.
    model.run.layerRho[1 + step % kPoints] *= (step & 1) ? 1.001f : 0.999f;
    ++step;
    float rms = model.forward(model.run.thicknesses);
    benchmark::DoNotOptimize(rms);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ForwardModel37SameThicknesses)->Unit(benchmark::kMicrosecond);

void BM_WholeInterpretation37Points(benchmark::State& state) {
  keltra::WennerFilter filter;
  keltra::InitWennerFilter(filter);
  const keltra::Sounding curve = ThreeLayerCurve(filter);
  keltra::LayeredModel model;
  keltra::Interpretation run;
  int passes = 0;
  const long allocationsBefore = bench::AllocationCount();
  for (auto _ : state) {
    keltra::StartInterpretation(run, curve, filter);
    keltra::ResetOptions(run);
    keltra::InterpretCurve(run, model, filter);
    benchmark::DoNotOptimize(model);
    passes = run.smoothedPass ? 2 : 1;
  }
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(bench::AllocationCount() - allocationsBefore),
                         benchmark::Counter::kAvgIterations);
  state.counters["passes"] = passes;
  state.counters["iterations"] = run.iterationCount;
}
BENCHMARK(BM_WholeInterpretation37Points)->Unit(benchmark::kMicrosecond);

// Yardstick: the forward model written plainly, abscissa by abscissa, one std::exp per layer.
float PlainScalarForwardModel(const keltra::WennerFilter& filter, const float* x, const float* h,
                              const float* rho, const float* observed, float* calculated) {
  float t[kSamples + 1];
  for (int b = 1; b <= kSamples; ++b) {
    const float u = -2.0f / x[b];
    float w = 1.0f;
    for (int c = kPoints; c >= 2; --c) {
      const float e = h[c - 1] * u;
      if (e < -10.0f) {
        w = 1.0f;
        continue;
      }
      const float tc = w * rho[c];
      const float f = (rho[c - 1] - tc) * std::exp(e) / (rho[c - 1] + tc);
      w = (1.0f - f) / (1.0f + f);
    }
    t[b] = rho[1] * w;
  }
  float sum = 0;
  for (int m = 1; m <= kPoints; ++m) {
    float value = 0;
    for (int k = 1; k <= filter.coefficientCount; ++k)
      value += filter.coefficients[k] * t[m + 2 * (k - 1)];
    calculated[m] = value;
    const float q = (observed[m] - value) / observed[m];
    sum += q * q;
  }
  return 100.0f * std::sqrt(sum / kPoints);
}

using YardstickForwardModel = float (*)(const keltra::WennerFilter& filter, const float* x,
                                        const float* h, const float* rho, const float* observed,
                                        float* calculated);

// A yardstick on the same model as the engine's forward model above.
void RunYardstick(benchmark::State& state, YardstickForwardModel forwardModel) {
  Model model(0.5f);
  for (auto _ : state) {
    float rms =
        forwardModel(model.filter, model.run.tables.abscissae.data(), model.run.thicknesses.data(),
                     model.run.layerRho.data(), model.sounding.digitizedResistivities.data(),
                     model.run.calculated.data());
    benchmark::DoNotOptimize(rms);
    benchmark::ClobberMemory();
  }
}

void BM_YardstickPlainScalarForwardModel(benchmark::State& state) {
  RunYardstick(state, PlainScalarForwardModel);
}
BENCHMARK(BM_YardstickPlainScalarForwardModel)->Unit(benchmark::kMicrosecond);

// Yardstick: the recurrence over all abscissae at once, four lanes at a time (the last lanes
// padding), layer by layer, with an approximate exp: 2^(x log2 e), the integer part into the
// exponent and a cubic for the fraction (about 1e-4 relative); then the filter and the RMS.
constexpr int kLanes = (kSamples + 3) / 4 * 4;
float VectorApproxExpForwardModel(const keltra::WennerFilter& filter, const float* x,
                                  const float* h, const float* rho, const float* observed,
                                  float* calculated) {
  alignas(16) float u[kLanes], w[kLanes];
  for (int j = 0; j < kLanes; ++j) u[j] = -2.0f / x[j < kSamples ? j + 1 : kSamples], w[j] = 1.0f;
#if defined(__SSE2__)
  const __m128 one = _mm_set1_ps(1.0f), floorE = _mm_set1_ps(-10.0f),
               log2e = _mm_set1_ps(1.44269504f);
  const __m128 sixteen = _mm_set1_ps(16.0f);
  const __m128i sixteenI = _mm_set1_epi32(16);
  const __m128 c1 = _mm_set1_ps(0.6951786f), c2 = _mm_set1_ps(0.2261868f),
               c3 = _mm_set1_ps(0.0786832f);
  for (int c = kPoints; c >= 2; --c) {
    const __m128 above = _mm_set1_ps(rho[c - 1]), below = _mm_set1_ps(rho[c]),
                 hc = _mm_set1_ps(h[c - 1]);
    for (int j = 0; j < kLanes; j += 4) {
      const __m128 e = _mm_max_ps(_mm_mul_ps(hc, _mm_load_ps(&u[j])), floorE);
      const __m128 y = _mm_mul_ps(e, log2e);
      const __m128i whole = _mm_sub_epi32(_mm_cvttps_epi32(_mm_add_ps(y, sixteen)), sixteenI);
      const __m128 fraction = _mm_sub_ps(y, _mm_cvtepi32_ps(whole));
      const __m128 p = _mm_add_ps(
          one, _mm_mul_ps(
                   fraction,
                   _mm_add_ps(c1, _mm_mul_ps(fraction, _mm_add_ps(c2, _mm_mul_ps(fraction, c3))))));
      const __m128 g =
          _mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(p), _mm_slli_epi32(whole, 23)));
      const __m128 tc = _mm_mul_ps(_mm_load_ps(&w[j]), below);
      const __m128 f = _mm_div_ps(_mm_mul_ps(_mm_sub_ps(above, tc), g), _mm_add_ps(above, tc));
      _mm_store_ps(&w[j], _mm_div_ps(_mm_sub_ps(one, f), _mm_add_ps(one, f)));
    }
  }
#else
  for (int c = kPoints; c >= 2; --c) {
    const float above = rho[c - 1], below = rho[c], hc = h[c - 1];
    for (int j = 0; j < kLanes; ++j) {
      const float tc = w[j] * below;
      const float f = (above - tc) * std::exp(std::max(hc * u[j], -10.0f)) / (above + tc);
      w[j] = (1.0f - f) / (1.0f + f);
    }
  }
#endif
  float sum = 0;
  for (int m = 1; m <= kPoints; ++m) {
    float value = 0;
    for (int k = 1; k <= filter.coefficientCount; ++k)
      value += filter.coefficients[k] * rho[1] * w[m - 1 + 2 * (k - 1)];
    calculated[m] = value;
    const float q = (observed[m] - value) / observed[m];
    sum += q * q;
  }
  return 100.0f * std::sqrt(sum / kPoints);
}

void BM_YardstickVectorApproximateExp(benchmark::State& state) {
  RunYardstick(state, VectorApproxExpForwardModel);
}
BENCHMARK(BM_YardstickVectorApproximateExp)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
