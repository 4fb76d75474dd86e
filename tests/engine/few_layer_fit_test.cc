#include "keltra/few_layer_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "keltra/array_response.h"
#include "keltra/engine.h"
#include "keltra/exact_response.h"
#include "known_earths/known_earths.h"

namespace keltra {
namespace {

using known_earths::Curve;
using known_earths::SmoothModel;
using known_earths::TwoLayerImageSeries;

// An earth stated by the depths of its interfaces, as the tests perturb and compare them.
struct DepthModel {
  std::vector<double> resistivities;
  std::vector<double> depths;
  Earth earth() const { return Earth::FromDepths(resistivities, depths); }
};

// A survey line's spacings: 20 from 1 to 300 m, evenly in log, none on the fit's grid.
std::vector<double> FieldSpacings() {
  std::vector<double> a;
  for (int i = 0; i < 20; ++i) a.push_back(std::pow(300.0, i / 19.0));
  return a;
}

FewLayerResult Fit(const DepthModel& earth, double noise = 0, unsigned seed = 1,
                   FewLayerOptions options = {}) {
  const std::vector<double> a = FieldSpacings();
  const std::vector<double> rho = Curve(earth.earth(), a, noise, seed);
  return FitFewLayers(a, rho, SmoothModel(a, rho), options);
}

bool Inside(const ValueRange& range, double value) {
  return (range.lowAtLimit || range.low <= value) && (range.highAtLimit || value <= range.high);
}

TEST(WennerResponseAtSpacings, AgreesWithTheImageSeriesAnywhereBetweenGridPoints) {
  // Spacings at odd places, from far above to far below the interface (h = 1).
  std::vector<double> a;
  for (double x = 0.0137; x < 900; x *= 1.377) a.push_back(x);
  const WennerResponseAtSpacings response(a);
  std::vector<double> rho(a.size());
  for (double rho2 : {0.001, 0.01, 0.1, 0.5, 2.0, 10.0, 100.0, 1000.0}) {
    response.Response(Earth{{1, rho2}, {1}}, rho);
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_NEAR(rho[i] / TwoLayerImageSeries(1, rho2, 1, a[i]), 1.0, 2e-6)
          << "rho2 " << rho2 << " a/h " << a[i];
  }
  // Four layers against the 32-a-decade filter.
  const DepthModel earth{{50, 5000, 2, 800}, {1.5, 4, 60}};
  response.Response(earth.earth(), rho);
  const std::vector<double> exact = keltra::ExactWennerResponse(earth.earth(), a);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(rho[i] / exact[i], 1.0, 2e-6) << a[i];
}

TEST(WennerResponseAtSpacings, DerivativesAreThoseOfTheResponse) {
  const std::vector<double> a = FieldSpacings();
  const WennerResponseAtSpacings response(a);
  const DepthModel earth{{80, 8, 400, 30}, {2, 9, 50}};
  const std::size_t columns = 7;
  std::vector<double> rho(a.size()), derivatives(a.size() * columns);
  response.ResponseAndDerivatives(earth.earth(), rho, derivatives);
  for (std::size_t c = 0; c < columns; ++c) {
    // Central differences in the value's logarithm.
    const double step = 1e-5;
    DepthModel up = earth, down = earth;
    double& u = c < 4 ? up.resistivities[c] : up.depths[c - 4];
    double& d = c < 4 ? down.resistivities[c] : down.depths[c - 4];
    u *= std::exp(step);
    d *= std::exp(-step);
    std::vector<double> above(a.size()), below(a.size());
    response.Response(up.earth(), above);
    response.Response(down.earth(), below);
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_NEAR(derivatives[i * columns + c], (above[i] - below[i]) / (2 * step), 1e-6 * rho[i])
          << "value " << c << " spacing " << a[i];
  }
}

TEST(WennerResponseAtSpacings, ThreadsSharingOneObjectGetEachTheirOwnAnswers) {
  // Two earths whose kernels differ everywhere, so that one thread's samples in the other's
  // sums would show; each thread's answers must be those it gets alone, to the bit.
  const std::vector<double> a = FieldSpacings();
  const WennerResponseAtSpacings response(a);
  const Earth earths[] = {{{80, 8, 400, 30}, {2, 7, 41}}, {{5, 900}, {12}}};
  std::vector<double> alone[2], aloneDerivatives[2];
  for (int e = 0; e < 2; ++e) {
    alone[e].resize(a.size());
    aloneDerivatives[e].resize(a.size() * (2 * earths[e].layers() - 1));
    response.ResponseAndDerivatives(earths[e], alone[e], aloneDerivatives[e]);
  }
  int wrong[2] = {0, 0};
  auto run = [&](int e) {
    std::vector<double> rho(a.size()), derivatives(aloneDerivatives[e].size());
    for (int i = 0; i < 2000; ++i) {
      if (i % 2 == 0) {
        response.Response(earths[e], rho);
      } else {
        response.ResponseAndDerivatives(earths[e], rho, derivatives);
        if (derivatives != aloneDerivatives[e]) ++wrong[e];
      }
      if (rho != alone[e]) ++wrong[e];
    }
  };
  std::thread first(run, 0), second(run, 1);
  first.join();
  second.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}

// Sand on clay on bedrock and its kin: two to four layers, with thin and deep ones.
const DepthModel kEarths[] = {
    {{100, 1000}, {5}},           {{20, 400}, {40}},        {{300, 30, 3000}, {3, 20}},
    {{200, 20, 2000}, {1.5, 40}}, {{30, 300, 10}, {4, 15}}, {{50, 500, 20, 2000}, {2, 8, 40}},
};

TEST(FewLayerFit, ExactCurvesGiveTheirEarthAndItsCount) {
  for (const DepthModel& earth : kEarths) {
    const FewLayerResult fit = Fit(earth);
    ASSERT_EQ(fit.model.resistivities.size(), earth.resistivities.size())
        << "earth of " << earth.resistivities.size() << " layers, top " << earth.resistivities[0];
    EXPECT_LT(fit.rmsPercent, 0.05);
    for (std::size_t i = 0; i < earth.resistivities.size(); ++i) {
      EXPECT_NEAR(fit.model.resistivities[i] / earth.resistivities[i], 1, 0.03) << "layer " << i;
      EXPECT_TRUE(Inside(fit.layers[i].resistivityRange, earth.resistivities[i])) << i;
    }
    for (std::size_t i = 0; i < earth.depths.size(); ++i) {
      EXPECT_NEAR(fit.model.depths()[i] / earth.depths[i], 1, 0.03) << "interface " << i;
      EXPECT_TRUE(Inside(fit.layers[i].bottomRange, earth.depths[i])) << i;
    }
  }
}

TEST(FewLayerFit, WithNoiseTheTruthLiesInsideTheRanges) {
  int counted = 0, runs = 0;
  for (const DepthModel& earth : kEarths) {
    for (unsigned seed : {11u, 12u}) {
      const FewLayerResult fit = Fit(earth, 0.03, seed);
      ++runs;
      if (fit.model.resistivities.size() != earth.resistivities.size()) continue;
      ++counted;
      // About the noise: the best fit's misfit lies near 3 % (fewer values than points), not
      // far below it (a fit of the noise) nor above (a fit that missed the earth).
      EXPECT_GT(fit.rmsPercent, 1.0);
      EXPECT_LT(fit.rmsPercent, 4.0);
      for (std::size_t i = 0; i < earth.resistivities.size(); ++i)
        EXPECT_TRUE(Inside(fit.layers[i].resistivityRange, earth.resistivities[i]))
            << "seed " << seed << " layer " << i << ": " << earth.resistivities[i] << " not in "
            << fit.layers[i].resistivityRange.low << " .. " << fit.layers[i].resistivityRange.high;
      for (std::size_t i = 0; i < earth.depths.size(); ++i)
        EXPECT_TRUE(Inside(fit.layers[i].bottomRange, earth.depths[i]))
            << "seed " << seed << " interface " << i << ": " << earth.depths[i] << " not in "
            << fit.layers[i].bottomRange.low << " .. " << fit.layers[i].bottomRange.high;
    }
  }
  // The count is found with noise too, but for a rare draw that hides a layer.
  EXPECT_GE(counted, runs - 1);
}

TEST(FewLayerFit, AThinLayerKeepsOnlyWhatTheCurveSees) {
  // A thin resistive layer between conductive ones: its resistivity and thickness may trade
  // against each other (transverse resistance), so both ranges are wide.
  const FewLayerResult fit = Fit({{30, 300, 10}, {4, 15}}, 0.03, 5);
  ASSERT_EQ(fit.layers.size(), 3u);
  const ValueRange& rho = fit.layers[1].resistivityRange;
  EXPECT_GT(rho.high / rho.low, 3.0);
  EXPECT_TRUE(Inside(rho, 300));
  // The top layer, seen by many spacings, is held within a few per cent.
  EXPECT_LT(fit.layers[0].resistivityRange.high / fit.layers[0].resistivityRange.low, 1.2);
}

TEST(FewLayerFit, ASideStoppedByTheThinnestLayerTheSearchAllowsIsMarkedAsALimit) {
  // Sand on thin clay on rock, with noise: the clay keeps only its conductance, so its
  // resistivity can fall as far as its thickness can shrink, which the search stops at 2 % of
  // its depth. That side is where the search ended, not where the earth stops fitting.
  const FewLayerResult fit = Fit({{200, 26, 2000}, {2, 10}}, 0.03, 100);
  ASSERT_EQ(fit.layers.size(), 3u);
  const ValueRange& clay = fit.layers[1].resistivityRange;
  EXPECT_TRUE(clay.lowAtLimit) << clay.low << " .. " << clay.high;
  EXPECT_GT(clay.low, kMinResistivity);
  EXPECT_LT(clay.low, 2.6);
  // The values the curve holds well are bounded on both sides.
  for (const ValueRange* held : {&fit.layers[0].resistivityRange, &fit.layers[0].bottomRange})
    EXPECT_FALSE(held->lowAtLimit || held->highAtLimit);
}

// The least misfit (per cent) with layer 0's resistivity or the interface held, found by
// coordinate descent over the other two values of a two-layer earth with the 32-a-decade
// filter: a search that shares nothing with the fit's.
double LeastMisfit(const std::vector<double>& a, const std::vector<double>& observed,
                   DepthModel model, bool holdInterface) {
  auto misfit = [&](const DepthModel& m) {
    return keltra::RmsPercentExact(observed, keltra::ExactWennerResponse(m.earth(), a));
  };
  std::vector<double*> free = {&model.resistivities[1]};
  free.push_back(holdInterface ? &model.resistivities[0] : &model.depths[0]);
  double best = misfit(model);
  for (double step = 0.2; step > 1e-5; step *= 0.5) {
    for (bool moved = true; moved;) {
      moved = false;
      for (double* value : free) {
        for (double factor : {std::exp(step), std::exp(-step)}) {
          const double kept = *value;
          *value = kept * factor;
          const double trial = misfit(model);
          if (trial < best) {
            best = trial;
            moved = true;
          } else {
            *value = kept;
          }
        }
      }
    }
  }
  return best;
}

TEST(FewLayerFit, RangeEndsLieWhereTheMisfitReachesTheThreshold) {
  const DepthModel earth{{100, 1000}, {5}};
  const std::vector<double> a = FieldSpacings();
  const std::vector<double> rho = Curve(earth.earth(), a, 0.03, 3);
  const FewLayerResult fit = FitFewLayers(a, rho, SmoothModel(a, rho));
  ASSERT_EQ(fit.layers.size(), 2u);
  EXPECT_NEAR(fit.thresholdPercent, fit.rmsPercent + std::max(0.5, 0.3 * fit.rmsPercent), 1e-12);
  for (const bool interface : {false, true}) {
    const ValueRange& range =
        interface ? fit.layers[0].bottomRange : fit.layers[0].resistivityRange;
    ASSERT_FALSE(range.lowAtLimit || range.highAtLimit);
    const double width = std::log(range.high / range.low);
    // A tenth of the range inside each end a model within the threshold exists; a tenth
    // outside none does.
    for (const double end : {range.low, range.high}) {
      const double outward = end == range.low ? -1 : 1;
      for (const double side : {-0.1, 0.1}) {
        DepthModel held{fit.model.resistivities, fit.model.depths()};
        (interface ? held.depths[0] : held.resistivities[0]) =
            end * std::exp(outward * side * width);
        const double least = LeastMisfit(a, rho, held, interface);
        if (side < 0)
          EXPECT_LE(least, fit.thresholdPercent) << (interface ? "interface" : "rho") << end;
        else
          EXPECT_GT(least, fit.thresholdPercent) << (interface ? "interface" : "rho") << end;
      }
    }
  }
}

TEST(FewLayerFit, ACountOrABottomGivenIsKept) {
  const DepthModel earth{{300, 30, 3000}, {3, 20}};
  FewLayerOptions four;
  four.layers = 4;
  const FewLayerResult more = Fit(earth, 0, 1, four);
  EXPECT_EQ(more.layers.size(), 4u);
  EXPECT_LT(more.rmsPercent, 0.05);
  FewLayerOptions two;
  two.layers = 2;
  EXPECT_EQ(Fit(earth, 0, 1, two).layers.size(), 2u);

  FewLayerOptions bottom;
  bottom.layers = 3;
  bottom.bottomResistivity = 2000;
  const FewLayerResult fixed = Fit(earth, 0, 1, bottom);
  ASSERT_EQ(fixed.layers.size(), 3u);
  EXPECT_EQ(fixed.layers[2].resistivity, 2000);
  EXPECT_EQ(fixed.layers[2].resistivityRange.low, 2000);
  EXPECT_EQ(fixed.layers[2].resistivityRange.high, 2000);
  // The wrong bottom is taken up by the layers above it; the misfit tells that it is wrong.
  EXPECT_GT(fixed.rmsPercent, 0.1);
}

TEST(FewLayerFit, EveryValueStaysWithinTheSearchLimits) {
  // Curves no earth makes: a rise steeper than any, a fall to nothing, a spike, a flat line.
  const std::vector<double> a = FieldSpacings();
  std::vector<std::vector<double>> curves(4);
  for (std::size_t i = 0; i < a.size(); ++i) {
    curves[0].push_back(10 * std::pow(a[i], 3.0));
    curves[1].push_back(1000 * std::pow(a[i], -3.0));
    curves[2].push_back(i == 9 ? 1e5 : 100);
    curves[3].push_back(42);
  }
  for (const std::vector<double>& rho : curves) {
    FewLayerResult fit;
    try {
      fit = FitFewLayers(a, rho, SmoothModel(a, rho));
    } catch (const EngineError& error) {
      EXPECT_FALSE(std::string(error.what()).empty());
      continue;
    }
    EXPECT_TRUE(std::isfinite(fit.rmsPercent));
    double above = 0;
    for (const FittedLayer& layer : fit.layers) {
      for (double r :
           {layer.resistivity, layer.resistivityRange.low, layer.resistivityRange.high}) {
        EXPECT_GE(r, kMinResistivity);
        EXPECT_LE(r, kMaxResistivity);
      }
      EXPECT_LE(layer.resistivityRange.low, layer.resistivity);
      EXPECT_GE(layer.resistivityRange.high, layer.resistivity);
      if (&layer == &fit.layers.back()) break;
      EXPECT_GT(layer.bottom, above);
      EXPECT_GE(layer.bottom, kShallowestInterface * a.front() * 0.999);
      EXPECT_LE(layer.bottom, kDeepestInterface * a.back() * 1.001);
      EXPECT_LE(layer.bottomRange.low, layer.bottom);
      EXPECT_GE(layer.bottomRange.high, layer.bottom);
      above = layer.bottom;
    }
  }
}

TEST(FewLayerFit, RefusesInWordsWhatCannotBeFitted) {
  const std::vector<double> a = FieldSpacings();
  const std::vector<double> rho = Curve(Earth{{100, 1000}, {5}}, a);
  const Earth smooth = SmoothModel(a, rho);
  auto zeroAt = [](std::vector<double> v, std::size_t i) { return v[i] = 0, v; };
  const std::vector<double> three(a.begin(), a.begin() + 3), threeRho(rho.begin(), rho.begin() + 3);
  const std::vector<double> fourteen(a.begin(), a.begin() + 14),
      fourteenRho(rho.begin(), rho.begin() + 14);
  struct Case {
    std::vector<double> spacings, rho;
    FewLayerOptions options;
    const char* words;
  } cases[] = {
      {a,
       std::vector<double>(rho.begin(), rho.end() - 1),
       {},
       "apparentResistivities has 19 values but spacings has 20"},
      {zeroAt(a, 4), rho, {}, "spacings[4] = 0: must be a positive number"},
      {a, zeroAt(rho, 7), {}, "apparentResistivities[7] = 0: must be a positive number"},
      {three, threeRho, {}, "2 layers need more than 3 points; the sounding has 3"},
      {a, rho, {9, 0}, "options.layers = 9: the count of layers must be from 2 to 8"},
      {a, rho, {1, 0}, "options.layers = 1:"},
      {a, rho, {0, 1e7}, "options.bottomResistivity = 1e+07: the bottom resistivity"},
      // Eight layers have 15 values to fit.
      {fourteen, fourteenRho, {8, 0}, "8 layers need more than 15 points; the sounding has 14"},
  };
  for (const Case& c : cases) {
    try {
      FitFewLayers(c.spacings, c.rho, smooth, c.options);
      ADD_FAILURE() << "accepted: " << c.words;
    } catch (const EngineError& error) {
      EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << error.what();
    }
  }
}

// The readings' fit: each reading with its own electrodes, with errors or without.

// An earth's readings at the electrodes, exact (in single precision, as files keep them) or with
// relative Gaussian scatter; `error` is stated with each when above 0.
std::vector<Reading> ReadingsOf(const Earth& earth, const std::vector<Electrodes>& electrodes,
                                double noise, double error, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> scatter(0, noise);
  const std::vector<double> rho = ApparentResistivities(earth, electrodes);
  std::vector<Reading> readings;
  for (std::size_t i = 0; i < rho.size(); ++i)
    readings.push_back({electrodes[i],
                        static_cast<float>(rho[i] * (1 + (noise > 0 ? scatter(random) : 0))),
                        error});
  return readings;
}

// Schlumberger as measured: AB/2 from 1 to 300 m, MN/2 0.5 m and then 5 m, two AB/2 read with
// both.
std::vector<Electrodes> SchlumbergerSegments() {
  std::vector<Electrodes> e;
  for (int i = 0; i < 23; ++i) {
    const double ab2 = std::pow(300.0, i / 22.0);
    if (ab2 < 30) e.push_back(Schlumberger(ab2, 0.5));
    if (ab2 > 12) e.push_back(Schlumberger(ab2, 5));
  }
  return e;
}

std::vector<Electrodes> DipoleSounding(bool pole) {
  std::vector<Electrodes> e;
  for (double a : {1.0, 4.0, 16.0})
    for (double n : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})
      e.push_back(pole ? PoleDipole(a, n) : DipoleDipole(a, n));
  return e;
}

TEST(FewLayerFitOfReadings, TheFiveLayerEarthKeepsItsClay) {
  // The count rule's floor once hid the 60 ohm-m clay: four layers at 0.25 % sit within half a
  // point of five.
  const DepthModel five{{100, 1500, 60, 250, 3000}, {1.5, 5.5, 17.5, 52.5}};
  const FewLayerResult wenner = Fit(five);
  EXPECT_EQ(wenner.layers.size(), 5u);
  const FewLayerResult schlumberger =
      FitFewLayers(ReadingsOf(five.earth(), SchlumbergerSegments(), 0, 0, 1));
  ASSERT_EQ(schlumberger.layers.size(), 5u);
  EXPECT_LT(schlumberger.rmsPercent, 0.05);
  EXPECT_NEAR(schlumberger.layers[2].resistivity / 60, 1, 0.1);
  EXPECT_GE(schlumberger.noisePercent, kLeastNoisePercent);
}

TEST(FewLayerFitOfReadings, ExactReadingsOfAnyArrayGiveTheirEarth) {
  const Earth earth{{300, 30, 3000}, {3, 17}};
  for (const std::vector<Electrodes>& electrodes :
       {SchlumbergerSegments(), DipoleSounding(false), DipoleSounding(true)}) {
    const FewLayerResult fit = FitFewLayers(ReadingsOf(earth, electrodes, 0, 0, 1));
    ASSERT_EQ(fit.layers.size(), 3u);
    EXPECT_FALSE(fit.weighted);
    EXPECT_TRUE(std::isnan(fit.chiSquaredPerReading));
    EXPECT_LT(fit.rmsPercent, 0.05);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(fit.layers[i].resistivity / earth.resistivities[i], 1, 0.03) << i;
    EXPECT_NEAR(fit.layers[0].bottom / 3, 1, 0.03);
    EXPECT_NEAR(fit.layers[1].bottom / 20, 1, 0.03);
    ASSERT_EQ(fit.residualsPercent.size(), electrodes.size());
    for (double r : fit.residualsPercent) EXPECT_LT(std::abs(r), 0.2);
  }
}

TEST(FewLayerFitOfReadings, WithErrorsChiSquaredIsNearOneAndTheRangesHoldTheTruth) {
  const Earth earth{{150, 25, 2000}, {2.5, 15}};
  const std::vector<double> truth{150, 25, 2000, 2.5, 17.5};
  int inside = 0, values = 0, counted = 0;
  for (unsigned seed = 1; seed <= 6; ++seed) {
    const FewLayerResult fit =
        FitFewLayers(ReadingsOf(earth, SchlumbergerSegments(), 0.03, 0.03, seed));
    EXPECT_TRUE(fit.weighted);
    EXPECT_GT(fit.chiSquaredPerReading, 0.3) << seed;
    EXPECT_LT(fit.chiSquaredPerReading, 2.0) << seed;
    EXPECT_FALSE(fit.errorsUnderstated) << seed;
    EXPECT_GT(fit.thresholdChiSquaredPerReading, fit.chiSquaredPerReading);
    if (fit.layers.size() != 3) continue;
    ++counted;
    for (std::size_t i = 0; i < 3; ++i, ++values)
      inside += Inside(fit.layers[i].resistivityRange, truth[i]);
    for (std::size_t i = 0; i < 2; ++i, ++values)
      inside += Inside(fit.layers[i].bottomRange, truth[3 + i]);
  }
  EXPECT_GE(counted, 5);
  // 95 % ranges: most hold the truth.
  EXPECT_GE(inside, values * 8 / 10) << inside << " of " << values;
}

TEST(FewLayerFitOfReadings, ErrorsFarBelowTheScatterAreSaidAndWidenTheRanges) {
  const Earth earth{{150, 25, 2000}, {2.5, 15}};
  FewLayerOptions three;
  three.layers = 3;
  const FewLayerResult honest =
      FitFewLayers(ReadingsOf(earth, SchlumbergerSegments(), 0.03, 0.03, 4), three);
  const FewLayerResult understated =
      FitFewLayers(ReadingsOf(earth, SchlumbergerSegments(), 0.03, 0.003, 4), three);
  EXPECT_FALSE(honest.errorsUnderstated);
  EXPECT_TRUE(understated.errorsUnderstated);
  EXPECT_GT(understated.chiSquaredPerReading, 50);
  // Scaled by the fit's chi-squared per degree of freedom, the ranges stay about as wide.
  const double honestWidth =
      std::log(honest.layers[1].resistivityRange.high / honest.layers[1].resistivityRange.low);
  const double understatedWidth = std::log(understated.layers[1].resistivityRange.high /
                                           understated.layers[1].resistivityRange.low);
  EXPECT_GT(understatedWidth, 0.5 * honestWidth);
}

TEST(FewLayerFitOfReadings, TheRoundingOfTheReadingsIsTheirFloor) {
  const Electrodes e = Schlumberger(10, 1);
  const std::vector<Reading> readings{{e, 123, 0}, {e, 4.56, 0}, {e, 0.0789, 0}};
  // Three significant digits each: half a unit of the third, uniform.
  const double expected =
      100 *
      std::sqrt((std::pow(1 / 123.0, 2) + std::pow(0.01 / 4.56, 2) + std::pow(0.0001 / 0.0789, 2)) /
                (12 * 3));
  EXPECT_NEAR(RoundingPercent(readings), expected, 1e-9 * expected);
  // A value a float holds has a float's digits.
  const std::vector<Reading> single{{e, static_cast<float>(4.56), 0}};
  EXPECT_NEAR(RoundingPercent(single), 100 * 0.01 / 4.56 / std::sqrt(12.0), 1e-9);
}

TEST(FewLayerFitOfReadings, RefusesBadReadingsNamingThem) {
  const Electrodes e = Schlumberger(10, 1);
  std::vector<Reading> good;
  for (int i = 1; i <= 8; ++i) good.push_back({Schlumberger(i * 3.0, 1), 100.0 + i, 0});
  auto with = [&](std::size_t i, Reading r) {
    std::vector<Reading> v = good;
    v[i] = r;
    return v;
  };
  struct Case {
    std::vector<Reading> readings;
    const char* words;
  } cases[] = {
      {{}, "there are no readings"},
      {with(3, {e, -5, 0}), "reading 3: the apparent resistivity must be positive, not -5"},
      {with(2, {e, 50, 1.0}), "reading 2: the relative error must be from 0 to below 1"},
      {with(5, {e, 50, 0.02}), "reading 5: has an error where reading 0 has none"},
      {with(4, {{0, 1, 1, 2}, 50, 0}), "reading 4: electrodes A 0, B 1, M 1, N 2: M stands on B"},
  };
  for (const Case& c : cases) {
    try {
      FitFewLayers(c.readings);
      ADD_FAILURE() << "accepted: " << c.words;
    } catch (const EngineError& error) {
      EXPECT_NE(std::string(error.what()).find(c.words), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace keltra
