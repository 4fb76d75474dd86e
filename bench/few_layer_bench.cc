// The blocky method's few-layer fit with every range, beside the smooth interpretation of the same
// soundings, run by hand on one core:
//   taskset -c 2 build/bin/keltra-bench --benchmark_filter=Blocky
// Eight soundings of 20 field points from 1 to 300 m over sand on clay on bedrock (three layers
// that differ from sounding to sounding, as along a survey line), exact curves with 3 % of
// scatter; each iteration does one sounding, the next in turn. Aim: the whole blocky fit with
// every range within 25 times the smooth interpretation of a survey run (digitizing and both
// passes), under 10 ms. The fit's exact response at fixed spacings is timed alone beside them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "keltra/detail/saved_model.h"
#include "keltra/detail/sounding_engine.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"

namespace {

constexpr int kSoundings = 8;
constexpr int kPoints = 20;

struct FieldSounding {
  std::vector<double> spacings, resistivities;
};

const std::vector<FieldSounding>& Soundings() {
  static const std::vector<FieldSounding> soundings = [] {
    std::vector<FieldSounding> all;
    std::mt19937 random(7);
    std::normal_distribution<double> scatter(0, 0.03);
    for (int i = 0; i < kSoundings; ++i) {
      const keltra::Earth earth{{150 * (1 + 0.5 * std::sin(i)), 25 * (1 + 0.6 * std::cos(0.7 * i)),
                                 2000 * (1 + 0.5 * std::sin(1.3 * i))},
                                {2 + 0.5 * i, 10 + 5.0 * i}};
      FieldSounding s;
      for (int j = 0; j < kPoints; ++j) s.spacings.push_back(std::pow(300.0, j / 19.0));
      for (double r : keltra::ExactWennerResponse(earth, s.spacings))
        s.resistivities.push_back(static_cast<float>(r * (1 + scatter(random))));
      all.push_back(s);
    }
    return all;
  }();
  return soundings;
}

// What keltra-survey does for the smooth method: the field curve digitized and interpreted.
keltra::LayeredModel SmoothModel(const FieldSounding& field) {
  keltra::Sounding s;
  s.kind = keltra::SoundingKind::kField;
  s.pointCount = kPoints;
  for (int j = 0; j < kPoints; ++j) {
    s.spacings[static_cast<std::size_t>(j + 1)] = static_cast<float>(field.spacings[j]);
    s.resistivities[static_cast<std::size_t>(j + 1)] = static_cast<float>(field.resistivities[j]);
  }
  keltra::StoreDigitizedCurve(keltra::DigitizeCurve(s), s);
  return keltra::InterpretSounding(s).model;
}

keltra::Earth StartOf(const keltra::LayeredModel& m) { return keltra::EarthFromModel(m); }

void BM_BlockySmoothInterpretation(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(SmoothModel(Soundings()[i++ % kSoundings]));
}
BENCHMARK(BM_BlockySmoothInterpretation)->Unit(benchmark::kMicrosecond);

// The smooth start and the fit with its automatic count and every range: the blocky method's
// whole work on a sounding.
void BM_BlockyFitWithEveryRange(benchmark::State& state) {
  keltra::FewLayerResult warm = keltra::FitFewLayers(  // the weight table is made once
      Soundings()[0].spacings, Soundings()[0].resistivities, StartOf(SmoothModel(Soundings()[0])));
  benchmark::DoNotOptimize(warm);
  int i = 0;
  double layers = 0;
  for (auto _ : state) {
    const FieldSounding& s = Soundings()[i++ % kSoundings];
    const keltra::FewLayerResult fit =
        keltra::FitFewLayers(s.spacings, s.resistivities, StartOf(SmoothModel(s)));
    layers += static_cast<double>(fit.layers.size());
    benchmark::DoNotOptimize(fit);
  }
  state.counters["layers"] = benchmark::Counter(layers, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BlockyFitWithEveryRange)->Unit(benchmark::kMillisecond);

void BM_BlockyExactResponse20Points(benchmark::State& state) {
  const keltra::WennerResponseAtSpacings response(Soundings()[0].spacings);
  const keltra::Earth model{{150, 25, 2000}, {2, 8}};
  std::vector<double> rho(kPoints), derivatives(kPoints * 5);
  const bool withDerivatives = state.range(0) != 0;
  for (auto _ : state) {
    if (withDerivatives)
      response.ResponseAndDerivatives(model, rho, derivatives);
    else
      response.Response(model, rho);
    benchmark::DoNotOptimize(rho.data());
  }
  state.SetLabel(withDerivatives ? "with its 5 derivatives" : "response alone");
}
BENCHMARK(BM_BlockyExactResponse20Points)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
