// The response of any four-electrode array and its fits, run by hand on one core:
//   taskset -c 2 build/bin/keltra-bench --benchmark_filter=Array
// A 25-reading Schlumberger sounding (AB/2 from 1.5 to 1000 m, MN/2 0.5 m and then 5 m, two AB/2
// read with both) of a four-layer earth, beside the Wenner response of 25 spacings over the same
// range. Aims: the exact response of the Schlumberger sounding within 2 times the exact Wenner
// response, its form at fixed electrodes likewise against the Wenner form; the blocky fit with
// every range at most 10 ms, the occam fit at most 20 ms.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "keltra/array_response.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"
#include "keltra/occam_fit.h"

namespace {

constexpr int kReadings = 25;

const keltra::Earth kFourLayers{{80, 15, 300, 1500}, {2, 6, 25}};
const keltra::Earth kThreeLayers{{150, 25, 2000}, {2.5, 15}};

std::vector<keltra::Electrodes> SchlumbergerSounding() {
  std::vector<keltra::Electrodes> e;
  for (int i = 0; e.size() < kReadings; ++i) {
    const double ab2 = 1.5 * std::pow(10.0, i / 8.0);
    if (ab2 < 40) e.push_back(keltra::Schlumberger(ab2, 0.5));
    if (ab2 > 25 && e.size() < kReadings) e.push_back(keltra::Schlumberger(ab2, 5));
  }
  return e;
}

std::vector<double> WennerSpacings() {
  std::vector<double> a;
  for (int i = 0; i < kReadings; ++i) a.push_back(std::pow(1000.0, i / 24.0));
  return a;
}

// The sounding's readings with 3 % of scatter, its errors stated (3 %) or not.
std::vector<keltra::Reading> Readings(const keltra::Earth& earth, bool errors, unsigned seed) {
  const std::vector<keltra::Electrodes> e = SchlumbergerSounding();
  const std::vector<double> rho = keltra::ApparentResistivities(earth, e);
  std::mt19937 random(seed);
  std::normal_distribution<double> scatter(0, 0.03);
  std::vector<keltra::Reading> readings;
  for (std::size_t i = 0; i < e.size(); ++i)
    readings.push_back({e[i], rho[i] * (1 + scatter(random)), errors ? 0.03 : 0});
  return readings;
}

// Arg 1: spacings off the exact filter's grid (two in three 2 or 4 % beyond their 1/8-decade
// places), which cannot share the kernel's samples.
void BM_ArrayExactWenner25(benchmark::State& state) {
  const keltra::Earth earth{kFourLayers.resistivities, kFourLayers.thicknesses};
  std::vector<double> a = WennerSpacings();
  if (state.range(0) != 0)
    for (std::size_t i = 0; i < a.size(); ++i) a[i] *= 1 + 0.02 * static_cast<double>(i % 3);
  for (auto _ : state) benchmark::DoNotOptimize(keltra::ExactWennerResponse(earth, a));
  state.SetLabel(state.range(0) != 0 ? "off the grid" : "on the 1/8-decade grid");
}
BENCHMARK(BM_ArrayExactWenner25)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ArrayExactSchlumberger25(benchmark::State& state) {
  const std::vector<keltra::Electrodes> e = SchlumbergerSounding();
  benchmark::DoNotOptimize(keltra::ApparentResistivities(kFourLayers, e));  // the table, once
  for (auto _ : state) benchmark::DoNotOptimize(keltra::ApparentResistivities(kFourLayers, e));
}
BENCHMARK(BM_ArrayExactSchlumberger25)->Unit(benchmark::kMicrosecond);

void BM_ArrayFormWenner25(benchmark::State& state) {
  const keltra::WennerResponseAtSpacings response(WennerSpacings());
  const keltra::Earth& model = kFourLayers;
  std::vector<double> rho(kReadings);
  for (auto _ : state) {
    response.Response(model, rho);
    benchmark::DoNotOptimize(rho.data());
  }
}
BENCHMARK(BM_ArrayFormWenner25)->Unit(benchmark::kMicrosecond);

void BM_ArrayFormSchlumberger25(benchmark::State& state) {
  const keltra::ArrayResponseAtElectrodes response(SchlumbergerSounding());
  keltra::ArrayResponseAtElectrodes::Workspace workspace;
  std::vector<double> rho(kReadings);
  for (auto _ : state) {
    response.Response(kFourLayers, rho, workspace);
    benchmark::DoNotOptimize(rho.data());
  }
}
BENCHMARK(BM_ArrayFormSchlumberger25)->Unit(benchmark::kMicrosecond);

// The blocky fit with its automatic count and every range; Arg: 1 with the errors stated, and
// the earth's count of layers (3 or 4). Eight noise draws in turn.
void BM_ArrayBlockySchlumberger25(benchmark::State& state) {
  const bool errors = state.range(0) != 0;
  const keltra::Earth& earth = state.range(1) == 3 ? kThreeLayers : kFourLayers;
  std::vector<std::vector<keltra::Reading>> soundings;
  for (unsigned seed = 1; seed <= 8; ++seed) soundings.push_back(Readings(earth, errors, seed));
  benchmark::DoNotOptimize(keltra::FitFewLayers(soundings[0]));
  int i = 0;
  double layers = 0;
  for (auto _ : state) {
    const keltra::FewLayerResult fit = keltra::FitFewLayers(soundings[i++ % 8]);
    layers += static_cast<double>(fit.layers.size());
    benchmark::DoNotOptimize(fit);
  }
  state.counters["layers"] = benchmark::Counter(layers, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ArrayBlockySchlumberger25)
    ->Args({0, 3})
    ->Args({1, 3})
    ->Args({0, 4})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond);

void BM_ArrayOccamSchlumberger25(benchmark::State& state) {
  const bool errors = state.range(0) != 0;
  std::vector<std::vector<keltra::Reading>> soundings;
  for (unsigned seed = 1; seed <= 8; ++seed)
    soundings.push_back(Readings(kFourLayers, errors, seed));
  // Without errors, the target is the scatter's 3 %.
  const keltra::OccamOptions options{30, 3.0};
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(keltra::FitOccam(soundings[i++ % 8], options));
}
BENCHMARK(BM_ArrayOccamSchlumberger25)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
