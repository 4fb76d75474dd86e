// The C++ calls that bench/python_bench.py times through the Python module keltra, on the same
// numbers: the exact Wenner response of a two-layer earth at 20 spacings, and the blocky fit (the
// smooth start and the fit with every range) of a three-layer sounding with 2 % of scatter. The
// script runs these and gives the module's time over theirs.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "keltra/engine.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"

namespace {

std::vector<double> Spacings() {
  std::vector<double> a;
  for (int i = 0; i < 20; ++i) a.push_back(std::pow(300.0, i / 19.0));
  return a;
}

void BM_PythonCounterpartExactResponse(benchmark::State& state) {
  const keltra::Earth earth{{100, 10}, {5}};
  const std::vector<double> a = Spacings();
  for (auto _ : state) benchmark::DoNotOptimize(keltra::ExactWennerResponse(earth, a));
}
BENCHMARK(BM_PythonCounterpartExactResponse)->Unit(benchmark::kMicrosecond);

void BM_PythonCounterpartBlockyFit(benchmark::State& state) {
  const std::vector<double> a = Spacings();
  std::vector<double> rho = keltra::ExactWennerResponse({{300, 30, 3000}, {3, 17}}, a);
  for (std::size_t i = 0; i < rho.size(); ++i)
    rho[i] *= 1 + 0.02 * std::sin(2.4 * static_cast<double>(i));
  for (auto _ : state) {
    keltra::Curve field;
    field.spacings.assign(a.begin(), a.end());
    field.resistivities.assign(rho.begin(), rho.end());
    const keltra::Earth smooth = keltra::Interpret(keltra::Digitize(field).curve).earth;
    benchmark::DoNotOptimize(keltra::FitFewLayers(a, rho, smooth));
  }
}
BENCHMARK(BM_PythonCounterpartBlockyFit)->Unit(benchmark::kMillisecond);

}  // namespace
