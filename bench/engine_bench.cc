// The interpretation engine's inner loop and a whole interpretation, run by hand:
//   build/bin/keltra-bench
// Aims on one core: a 37-layer forward model within 15 us, a whole interpretation within 1 ms.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/allocation_count.h"

#include "kelsub/sounding.h"
#include "keltra/interpretation.h"
#include "keltra/wenn.h"

namespace {

constexpr int kPoints = 37;

// A 37-point digitized curve over three layers (120, 15 and 400 ohm-m), from the forward model,
// with scatter.
kelsub::Sounding ThreeLayerCurve(const keltra::WennerFilter& filter) {
  kelsub::Sounding sounding;
  sounding.kind = "DGT";
  sounding.pointCount = kPoints;
  sounding.resistivityCount = kPoints;
  for (int i = 1; i <= kPoints; ++i)
    sounding.digitizedSpacings[i] = i == 1 ? 1.5f : sounding.digitizedSpacings[i - 1] * keltra::kDigitizingStep;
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

void BM_ForwardModel37Layers(benchmark::State& state) {
  keltra::WennerFilter filter;
  keltra::InitWennerFilter(filter);
  const kelsub::Sounding sounding = ThreeLayerCurve(filter);
  keltra::Interpretation run;
  keltra::StartInterpretation(run, sounding, filter);
  keltra::ResetOptions(run);
  run.options.shiftFactor = 0.5f;
  run.stepRatio = std::pow(10.0f, 0.125f);
  keltra::BuildDepths(run);
  for (int i = 1; i <= kPoints; ++i) run.layerRho[i] = sounding.digitizedResistivities[i];
  for (auto _ : state) {
    float rms = keltra::ForwardModel(filter, run.tables, kPoints, run.thicknesses, run.layerRho, 0,
                                     sounding.digitizedResistivities, run.calculated);
    benchmark::DoNotOptimize(rms);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ForwardModel37Layers)->Unit(benchmark::kMicrosecond);

void BM_WholeInterpretation37Points(benchmark::State& state) {
  keltra::WennerFilter filter;
  keltra::InitWennerFilter(filter);
  const kelsub::Sounding curve = ThreeLayerCurve(filter);
  kelsub::LayeredModel model;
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

}  // namespace

BENCHMARK_MAIN();
