/*
 * Checks the joint fit of a line of soundings, in which neighbours are tied to one another,
 * against answers worked out separately. Curves are synthesised from known earths, fitted one by
 * one with the few-layer fit, and those models become the starts that FitLine improves together.
 * The objective, the Jacobian, the standard deviations and the depth of investigation are
 * recomputed here from an independent exact response, so an error in the engine's own forward
 * cannot cancel out. Further tests cover limiting cases: identical soundings, ties too loose to
 * matter, held or drawn priors, gaps in the line and refused input.
 */
#include "keltra/line_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "keltra/depth_of_investigation.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"
#include "known_earths/known_earths.h"

namespace keltra {
namespace {

using known_earths::Curve;
using known_earths::SmoothModel;

// An earth written by its interfaces' depths, as the cases read best.
struct DepthsEarth {
  // One more resistivity than depths, since the last layer has no bottom. Depths count from the
  // surface: {4, 20} means layers 4 m and 16 m thick, where an Earth written directly as {4, 20}
  // has its second interface at 24 m.
  std::vector<double> resistivities, depths;
  // Implicit on purpose: the tests pass a DepthsEarth straight to functions that take an Earth,
  // and build a vector of Earth from a range of them.
  operator Earth() const { return Earth::FromDepths(resistivities, depths); }
};

// The way back from a fitted Earth, whose depths() sums its thicknesses, so that a test can
// perturb one interface without moving those below it.
DepthsEarth DepthsOf(const Earth& earth) { return {earth.resistivities, earth.depths()}; }

Earth EarthOf2(const DepthsEarth& model) { return model; }

std::vector<double> FieldSpacings(int count = 20) {
  std::vector<double> a;
  // The exponent runs from 0 to 1, so the ends are 1 and 300 m whatever the count; 20 spacings
  // stand a factor of 1.35 apart, 12 a factor of 1.68. The count must be at least 2, as 1 would
  // divide zero by zero.
  for (int i = 0; i < count; ++i) a.push_back(std::pow(300.0, i / (count - 1.0)));
  return a;
}

// A line over the given earths, started from each sounding's own blocky fit.
struct Line {
  std::vector<double> spacings = FieldSpacings();
  // Must stay declared after spacings: members are initialised in the order of declaration, and
  // this one is built from the vector above.
  WennerForward forward{spacings};
  std::vector<LineSounding> soundings;
  std::vector<FewLayerResult> blocky;

  Line(const std::vector<DepthsEarth>& earths, const std::vector<double>& positions, double noise,
       double error) {
    for (std::size_t s = 0; s < earths.size(); ++s) {
      // A seed for each sounding gives neighbours different scatter, yet the same scatter on every
      // run.
      const std::vector<double> rho =
          Curve(earths[s], spacings, noise, static_cast<unsigned>(7 + s));
      FewLayerOptions options;
      // The count is fixed to the true one because the ties compare layer k with layer k of the
      // neighbour; a count chosen from noisy data could differ along the line.
      options.layers = static_cast<int>(earths[s].resistivities.size());
      blocky.push_back(FitFewLayers(spacings, rho, SmoothModel(spacings, rho), options));
      // The sounding keeps a pointer to this object's forward, so the Line must outlive its
      // soundings, and a copied Line would hold soundings that still point into the first one.
      LineSounding sounding{&forward,
                            rho,
                            {},
                            positions[s],
                            blocky.back().model,
                            kShallowestInterface * spacings.front(),
                            kDeepestInterface * spacings.back()};
      // Without this the errors stay empty, which is how a sounding says that none were stated;
      // the fit then assumes one for it.
      if (error > 0) sounding.errors.assign(rho.size(), error);
      soundings.push_back(sounding);
    }
  }
};

TEST(LineFit, ObjectiveIsTheDirectSumOfItsTerms) {
  // Three soundings with errors, steps of 10 and 15 m (median 12.5: the second loosened), and one
  // prior; the data term from the independent exact response. Then the same with a gap (a step
  // above three medians) that leaves the pair untied.
  const std::vector<double> a = FieldSpacings(12);
  const WennerForward forward(a);
  const std::vector<DepthsEarth> models = {{{100, 20}, {6}}, {{120, 15}, {8}}, {{90, 25}, {5}}};
  const std::vector<DepthsEarth> data = {{{80, 30}, {5}}, {{110, 10}, {9}}, {{95, 20}, {7}}};
  for (const std::vector<double>& positions :
       std::vector<std::vector<double>>{{0, 10, 25}, {0, 10, 100}, {0, 10, 20}}) {
    std::vector<LineSounding> line;
    for (std::size_t s = 0; s < 3; ++s)
      line.push_back({&forward, ExactWennerResponse(EarthOf2(data[s]), a),
                      std::vector<double>(a.size(), 0.02 + 0.01 * static_cast<double>(s)),
                      positions[s], models[s]});
    LineFitOptions options;
    options.lateral = 1.4;
    // Sounding 1's first interface is drawn towards 7.5 m with a factor of 1.1 as its standard
    // deviation; the last member, false, means drawn and not held.
    options.priors.push_back({1, PriorKind::kDepth, 0, 7.5, 1.1, false});
    double expected = 0;
    for (std::size_t s = 0; s < 3; ++s) {
      const std::vector<double> f = ExactWennerResponse(EarthOf2(models[s]), a);
      for (std::size_t i = 0; i < a.size(); ++i) {
        // Misfits are taken in the logarithm and divided by the relative error, which differs by
        // sounding: 0.02, 0.03 and 0.04.
        const double r = std::log(line[s].observed[i] / f[i]) / line[s].errors[i];
        expected += r * r;
      }
    }
    const double steps[2] = {positions[1] - positions[0], positions[2] - positions[1]};
    const double median = (steps[0] + steps[1]) / 2;
    for (int pair = 0; pair < 2; ++pair) {
      if (steps[pair] > 3 * median) continue;
      // Steps longer than the median loosen the tie by the root of their ratio, and shorter ones
      // do not tighten it. For steps of 10 and 15 m the median is 12.5: the first keeps ln 1.4 =
      // 0.336, the second gets 0.336 * sqrt(1.2) = 0.369.
      const double tie = std::log(1.4) * std::sqrt(std::max(1.0, steps[pair] / median));
      const DepthsEarth &left = models[pair], &right = models[pair + 1];
      for (std::size_t k = 0; k < 2; ++k) {
        const double d = std::log(left.resistivities[k] / right.resistivities[k]) / tie;
        expected += d * d;
      }
      // Interfaces are tied by the logarithm of their depths, not of the thicknesses between them.
      const double d = std::log(left.depths[0] / right.depths[0]) / tie;
      expected += d * d;
    }
    // The 8 is sounding 1's interface in the models above: ln(8 / 7.5) / ln 1.1 = 0.677, which
    // adds 0.458 to the sum. Changing that model means changing this number.
    const double prior = std::log(8 / 7.5) / std::log(1.1);
    expected += prior * prior;
    EXPECT_NEAR(
        LineObjective(line, std::vector<Earth>(models.begin(), models.end()), options) / expected,
        1.0, 1e-6)
        << positions[1] << " " << positions[2];
  }
}

// Equal neighbours make the ties zero, so the joint minimum lies where the minimum of one sounding
// alone does. Any drift from it would show a tie pulling where there is nothing to pull.
TEST(LineFit, IdenticalSoundingsKeepTheirOwnFit) {
  const DepthsEarth earth{{150, 15, 600}, {4, 20}};
  Line line(std::vector<DepthsEarth>(5, earth), {0, 10, 20, 30, 40}, 0.03, 0.03);
  // One draw of noise for all: the same curve five times.
  for (LineSounding& s : line.soundings)
    s = {s.forward,  line.soundings[0].observed, s.errors,
         s.position, line.blocky[0].model,       s.shallowest,
         s.deepest};
  // The blocky fit weighs relative misfits, the line log misfits over errors: the two minima
  // differ by a few parts in a thousand along the equivalence.
  const LineFitResult fit = FitLine(line.soundings);
  ASSERT_EQ(fit.soundings.size(), 5u);
  EXPECT_LE(fit.objective, fit.startObjective);
  for (const LineSoundingResult& s : fit.soundings) {
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(s.model.resistivities[i] / line.blocky[0].model.resistivities[i], 1, 1e-2);
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_NEAR(s.depths[i] / line.blocky[0].model.depths()[i], 1, 1e-2);
    // Checked more tightly than the model: near a minimum the misfit is flat, so small shifts of
    // the values hardly change it.
    EXPECT_NEAR(s.rmsPercent, line.blocky[0].rmsPercent, 0.01);
  }
}

TEST(LineFit, LooseTiesGiveTheIndependentFits) {
  std::vector<DepthsEarth> earths;
  for (int s = 0; s < 4; ++s) earths.push_back({{200.0 - 30 * s, 20.0 + 5 * s}, {3.0 + 2 * s}});
  Line line(earths, {0, 10, 20, 30}, 0.03, 0.03);
  LineFitOptions options;
  // ln 1e6 = 13.8 makes the ties almost weightless. Interfaces at 3 and 5 m cost (0.511 / 13.8)^2
  // = 0.0014, where the default factor of 1.3 would charge (0.511 / 0.262)^2 = 3.8 and pull them
  // together.
  options.lateral = 1e6;
  const LineFitResult fit = FitLine(line.soundings, options);
  for (std::size_t s = 0; s < 4; ++s) {
    const DepthsEarth alone = DepthsOf(line.blocky[s].model);
    EXPECT_NEAR(fit.soundings[s].depths[0] / alone.depths[0], 1, 2e-3) << s;
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_NEAR(fit.soundings[s].model.resistivities[i] / alone.resistivities[i], 1, 2e-3);
  }
}

TEST(LineFit, TiesSteadyAnEquivalentClay) {
  // A thin conductive clay seen only through h / rho: alone, each noisy sounding puts its bottom
  // anywhere along the equivalence and the section zig-zags; together they agree where the
  // ground does, and fit each sounding as well.
  std::vector<DepthsEarth> earths;
  std::vector<double> positions;
  for (int s = 0; s < 12; ++s) {
    // The clay stays 2 m thick while both its interfaces sink 0.1 m from one sounding to the next,
    // so its true bottom goes smoothly from 8.0 to 9.1 m.
    earths.push_back({{300, 8, 500}, {6.0 + 0.1 * s, 8.0 + 0.1 * s}});
    positions.push_back(10.0 * s);
  }
  Line line(earths, positions, 0.03, 0.03);
  const LineFitResult fit = FitLine(line.soundings);
  EXPECT_LT(fit.objective, fit.startObjective);
  // Sums of the absolute log steps of the clay's bottom along the line, a measure of zig-zag: the
  // true section would give just ln(9.1 / 8) = 0.13, and steps up and down add instead of
  // cancelling.
  double alone = 0, joint = 0;
  for (std::size_t s = 0; s + 1 < 12; ++s) {
    alone +=
        std::abs(std::log(line.blocky[s + 1].model.depths()[1] / line.blocky[s].model.depths()[1]));
    joint += std::abs(std::log(fit.soundings[s + 1].depths[1] / fit.soundings[s].depths[1]));
  }
  EXPECT_LT(joint, alone / 4);
  for (std::size_t s = 0; s < 12; ++s) {
    // Smoothness must not be bought with misfit: the joint model may fit a sounding at most 0.2
    // points worse than its own fit does.
    EXPECT_LT(fit.soundings[s].rmsPercent, line.blocky[s].rmsPercent + 0.2) << s;
    EXPECT_TRUE(fit.soundings[s].errorsGiven);
  }
}

TEST(LineFit, PriorsAreHeldOrDrawn) {
  std::vector<DepthsEarth> earths;
  for (int s = 0; s < 5; ++s) earths.push_back({{100, 10, 400}, {3, 12.0 + s}});
  Line line(earths, {0, 10, 20, 30, 40}, 0.03, 0.03);
  LineFitOptions options;
  // Held, so its factor of 0 plays no part; the value differs from the true 14 m, which shows that
  // the data cannot move it.
  options.priors.push_back({2, PriorKind::kDepth, 1, 13.7, 0, true});
  // Drawn with a tight factor of 1.02 towards 9, although the true clay has 10: the result must
  // stay between 8.55 and 9.45.
  options.priors.push_back({0, PriorKind::kResistivity, 1, 9.0, 1.02, false});
  const LineFitResult fit = FitLine(line.soundings, options);
  // Exact equality is meant: a held value leaves the fit unchanged, and having no freedom its
  // standard deviation is 0.
  EXPECT_EQ(fit.soundings[2].depths[1], 13.7);
  EXPECT_EQ(fit.soundings[2].depthLogSd[1], 0);
  EXPECT_TRUE(fit.soundings[2].depthPrior[1]);
  EXPECT_FALSE(fit.soundings[2].depthPrior[0]);
  EXPECT_TRUE(fit.soundings[0].resistivityPrior[1]);
  EXPECT_NEAR(fit.soundings[0].model.resistivities[1], 9.0, 9.0 * 0.05);
  // Held values are refused where they cannot be kept in order.
  LineFitOptions crossing;
  crossing.priors = {{1, PriorKind::kDepth, 0, 20, 0, true},
                     {1, PriorKind::kDepth, 1, 10, 0, true}};
  EXPECT_THROW(FitLine(line.soundings, crossing), EngineError);
}

TEST(LineFit, StandardDeviationsAreTheDiagonalOfTheJointInverse) {
  // Three two-layer soundings: the inverse of the whole normal matrix (Jacobian by differences
  // of the independent exact response, ties, one prior) against the block recursion's diagonal.
  std::vector<DepthsEarth> earths = {{{100, 20}, {5}}, {{110, 18}, {6}}, {{90, 25}, {5.5}}};
  Line line(earths, {0, 10, 20}, 0.03, 0.03);
  LineFitOptions options;
  options.priors.push_back({1, PriorKind::kDepth, 0, 6, 1.1, false});
  const LineFitResult fit = FitLine(line.soundings, options);
  // Three values a sounding, in the order top resistivity, bottom resistivity, interface depth;
  // value k of sounding s has row and column s * m + k in the matrix.
  const std::size_t m = 3, total = 9;
  std::vector<double> h(total * total, 0);
  for (std::size_t s = 0; s < 3; ++s) {
    const DepthsEarth model = DepthsOf(fit.soundings[s].model);
    std::vector<std::vector<double>> jacobian(m);
    for (std::size_t k = 0; k < m; ++k) {
      DepthsEarth up = model, down = model;
      double& u = k < 2 ? up.resistivities[k] : up.depths[0];
      double& d = k < 2 ? down.resistivities[k] : down.depths[0];
      u *= std::exp(1e-5);
      d *= std::exp(-1e-5);
      const std::vector<double> fu = ExactWennerResponse(EarthOf2(up), line.spacings);
      const std::vector<double> fd = ExactWennerResponse(EarthOf2(down), line.spacings);
      // Derivative of the log response by the value's logarithm, over the central step of 2e-5 and
      // in units of the error. The 0.03 must match the error given to the Line above.
      for (std::size_t i = 0; i < fu.size(); ++i)
        jacobian[k].push_back(std::log(fu[i] / fd[i]) / 2e-5 / 0.03);
    }
    // The data add J^T J to the sounding's own diagonal block; coupling between soundings comes
    // from the ties alone.
    for (std::size_t a = 0; a < m; ++a)
      for (std::size_t b = 0; b < m; ++b)
        for (std::size_t i = 0; i < jacobian[a].size(); ++i)
          h[(s * m + a) * total + s * m + b] += jacobian[a][i] * jacobian[b][i];
  }
  // The default lateral factor of 1.3, as the options leave it unset: a weight of 1 / 0.262^2 =
  // 14.5. Equal steps of 10 m mean no loosening.
  const double tie = 1 / (std::log(1.3) * std::log(1.3));
  for (std::size_t s = 0; s < 2; ++s)
    for (std::size_t k = 0; k < m; ++k) {
      const std::size_t i = s * m + k, j = (s + 1) * m + k;
      // A squared difference adds its weight to both diagonals and takes it from the two cross
      // terms. The middle sounding, tied on both sides, collects it twice.
      h[i * total + i] += tie;
      h[j * total + j] += tie;
      h[i * total + j] -= tie;
      h[j * total + i] -= tie;
    }
  // Row 5 is the interface depth of sounding 1, where the prior stands; its factor of 1.1 weighs 1
  // / 0.0953^2 = 110.
  h[(m + 2) * total + m + 2] += 1 / (std::log(1.1) * std::log(1.1));
  // Gauss-Jordan inverse.
  std::vector<double> inverse(total * total, 0);
  for (std::size_t i = 0; i < total; ++i) inverse[i * total + i] = 1;
  for (std::size_t c = 0; c < total; ++c) {
    // Copied first, because the loop below overwrites the pivot in h. Rows need no swapping: the
    // matrix is symmetric and positive definite, so its pivots stay positive.
    const double pivot = h[c * total + c];
    for (std::size_t j = 0; j < total; ++j)
      h[c * total + j] /= pivot, inverse[c * total + j] /= pivot;
    for (std::size_t r = 0; r < total; ++r) {
      if (r == c) continue;
      // Also a copy, as the elimination sets this very element to zero at j = c while later
      // columns still need the factor.
      const double f = h[r * total + c];
      for (std::size_t j = 0; j < total; ++j)
        h[r * total + j] -= f * h[c * total + j],
            inverse[r * total + j] -= f * inverse[c * total + j];
    }
  }
  for (std::size_t s = 0; s < 3; ++s)
    for (std::size_t k = 0; k < m; ++k) {
      // Compared with no scaling by the misfit: the standard deviations follow from the stated
      // errors, the ties and the priors.
      const double sd =
          k < 2 ? fit.soundings[s].resistivityLogSd[k] : fit.soundings[s].depthLogSd[0];
      const std::size_t i = s * m + k;
      EXPECT_NEAR(sd / std::sqrt(inverse[i * total + i]), 1, 1e-3) << s << " " << k;
    }
}

TEST(LineFit, RefusesWhatItCannotFit) {
  Line line({{{100, 10}, {5}}, {{100, 10}, {5}}}, {0, 10}, 0, 0);
  struct Case {
    std::string why;
    std::vector<double> positions;
    LinePrior prior;
    double lateral;
  };
  // Each case breaks one rule, and its text must occur in the message. Indices count from 0 in the
  // prior but from 1 in the words, so index 1 of a two-layer earth is refused as interface 2.
  const Case cases[] = {
      {"order of position", {10, 0}, {0, PriorKind::kDepth, 0, 5, 1.1, false}, 1.3},
      {"beyond the line", {0, 10}, {2, PriorKind::kDepth, 0, 5, 1.1, false}, 1.3},
      {"interface 2 of 2 layers", {0, 10}, {0, PriorKind::kDepth, 1, 5, 1.1, false}, 1.3},
      {"layer 3 of 2 layers", {0, 10}, {0, PriorKind::kResistivity, 2, 5, 1.1, false}, 1.3},
      {"out of reach", {0, 10}, {0, PriorKind::kDepth, 0, -5, 1.1, false}, 1.3},
      {"factor must be above 1", {0, 10}, {0, PriorKind::kDepth, 0, 5, 0.9, false}, 1.3},
      {"lateral factor", {0, 10}, {0, PriorKind::kDepth, 0, 5, 1.1, false}, 1.0},
  };
  for (const Case& c : cases) {
    std::vector<LineSounding> soundings = line.soundings;
    for (std::size_t s = 0; s < 2; ++s) soundings[s].position = c.positions[s];
    LineFitOptions options;
    options.lateral = c.lateral;
    options.priors = {c.prior};
    try {
      FitLine(soundings, options);
      ADD_FAILURE() << "accepted: " << c.why;
    } catch (const EngineError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
  }
}

TEST(LineFit, GapsBreakTheLineAndExactCurvesNeedNoErrors) {
  std::vector<DepthsEarth> earths(6, DepthsEarth{{50, 500}, {8}});
  Line line(earths, {0, 10, 20, 200, 210, 220}, 0, 0);
  const LineFitResult fit = FitLine(line.soundings);
  // The steps are 10, 10, 180, 10 and 10 m with a median of 10; 180 is above three medians, so a
  // second part starts at sounding 3.
  EXPECT_EQ(fit.partStarts, (std::vector<std::size_t>{0, 3}));
  // Exact curves leave almost no misfit to estimate an error from, so the assumed one rests on its
  // lower bound.
  EXPECT_EQ(fit.assumedError, kLeastAssumedError);
  for (const LineSoundingResult& s : fit.soundings) {
    EXPECT_FALSE(s.errorsGiven);
    EXPECT_NEAR(s.depths[0], 8, 0.01);
    EXPECT_LT(s.rmsPercent, 0.01);
  }
}

TEST(LineFit, ItsStartsNeedNoProfiledRanges) {
  // The few-layer fit without its ranges, as the line starts from it: the same model, each
  // range the value itself.
  const std::vector<double> a = FieldSpacings();
  // Curve takes an Earth, so the second list holds thicknesses here: the interfaces lie at 4 and
  // 24 m.
  const std::vector<double> rho = Curve({{150, 15, 600}, {4, 20}}, a, 0.03, 3);
  FewLayerOptions options;
  options.layers = 3;
  const FewLayerResult profiled = FitFewLayers(a, rho, SmoothModel(a, rho), options);
  options.ranges = false;
  const FewLayerResult start = FitFewLayers(a, rho, SmoothModel(a, rho), options);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(start.model.resistivities[i] / profiled.model.resistivities[i], 1, 1e-3);
    // Exact equality, since without profiling both ends are the fitted value itself; the models
    // above may differ slightly between the two fits.
    EXPECT_EQ(start.layers[i].resistivityRange.low, start.layers[i].resistivity);
    EXPECT_EQ(start.layers[i].resistivityRange.high, start.layers[i].resistivity);
  }
  EXPECT_EQ(start.layers[1].bottomRange.high, start.layers[1].bottom);
}

TEST(LineFit, AnyArrayIsFittedWithItsReadingsOwnElectrodesAndErrors) {
  // Schlumberger soundings in two segments (MN/2 1 m, then 10 m), their log response and
  // Jacobian against differences of the independent response, then a line of them fitted.
  std::vector<Electrodes> electrodes;
  for (double ab2 = 3; ab2 <= 300; ab2 *= 1.47) electrodes.push_back(Schlumberger(ab2, 1));
  // From 30 m on, both MN/2 values are present at similar AB/2, so the readings cannot be treated
  // as one curve over a single spacing.
  for (double ab2 = 30; ab2 <= 300; ab2 *= 1.47) electrodes.push_back(Schlumberger(ab2, 10));
  const ArrayForward forward(electrodes);
  const DepthsEarth model{{80, 8, 600}, {3, 15}};
  // One row a reading, five columns: three resistivities, then two interface depths. Reading i's
  // derivative by value k is at i * 5 + k.
  std::vector<double> logResponse(electrodes.size()), jacobian(electrodes.size() * 5);
  forward.LogResponse(model, logResponse, jacobian);
  auto exact = [&](const DepthsEarth& m) { return ApparentResistivities(EarthOf2(m), electrodes); };
  const std::vector<double> f = exact(model);
  for (std::size_t k = 0; k < 5; ++k) {
    DepthsEarth up = model, down = model;
    (k < 3 ? up.resistivities[k] : up.depths[k - 3]) *= std::exp(1e-5);
    (k < 3 ? down.resistivities[k] : down.depths[k - 3]) *= std::exp(-1e-5);
    const std::vector<double> fu = exact(up), fd = exact(down);
    for (std::size_t i = 0; i < f.size(); ++i) {
      EXPECT_NEAR(logResponse[i], std::log(f[i]), 1e-6);
      EXPECT_NEAR(jacobian[i * 5 + k], std::log(fu[i] / fd[i]) / 2e-5, 1e-5) << i << " " << k;
    }
  }
  std::vector<LineSounding> line;
  for (int s = 0; s < 4; ++s) {
    const DepthsEarth truth{{80, 8, 600}, {3, 15.0 + s}};
    // The same start for all four, well off the truth in every value, so the fit has to move and
    // find the interface sinking from 15 to 18 m by itself.
    const DepthsEarth start{{60, 12, 400}, {2.5, 20}};
    line.push_back({&forward, exact(truth), std::vector<double>(electrodes.size(), 0.02), 10.0 * s,
                    start, 0.3, 600});
  }
  const LineFitResult fit = FitLine(line);
  for (int s = 0; s < 4; ++s) {
    EXPECT_NEAR(fit.soundings[static_cast<std::size_t>(s)].depths[1], 15.0 + s, 0.05) << s;
    EXPECT_LT(fit.soundings[static_cast<std::size_t>(s)].chiSquared,
              0.05);  // the ties pull a little
  }
}

// The depth of investigation of a resistive layer over a conductor, found again from the rule's
// definition: the sensitivity of each reading to everything below z by differences of the
// independent exact response, its RMS in units of the errors, and the depth where it falls
// through the threshold by bisection.
TEST(DepthOfInvestigation, FollowsTheSensitivityOfTheEarthBelow) {
  const std::vector<double> a = FieldSpacings();
  const WennerForward forward(a);
  const std::vector<double> errors(a.size(), 0.03);
  for (const DepthsEarth& earth : {DepthsEarth{{200, 10}, {15}}, DepthsEarth{{20, 2000}, {10}}}) {
    auto seen = [&](double z) {
      // The earth split at z, everything below scaled by exp(+-eps).
      auto split = [&](double factor) {
        // Cutting a layer in two at z changes nothing while the factor is 1, so the response to
        // the factor is due to the ground below z alone.
        DepthsEarth m;
        const double h = earth.depths[0];
        if (z < h) {
          m = {{earth.resistivities[0], earth.resistivities[0] * factor,
                earth.resistivities[1] * factor},
               {z, h}};
        } else {
          m = {{earth.resistivities[0], earth.resistivities[1], earth.resistivities[1] * factor},
               {h, z}};
        }
        return ExactWennerResponse(EarthOf2(m), a);
      };
      const double eps = 1e-4;
      const std::vector<double> up = split(std::exp(eps)), down = split(std::exp(-eps));
      double sum = 0;
      for (std::size_t i = 0; i < a.size(); ++i) {
        // The derivative by ln(resistivity below z), times ln 2, is to first order the change when
        // everything below z doubles, here in units of the error. The threshold of 1 thus means
        // that doubling shifts the readings by one error in RMS.
        const double v = std::log(2.0) * std::log(up[i] / down[i]) / (2 * eps) / errors[i];
        sum += v * v;
      }
      return std::sqrt(sum / static_cast<double>(a.size()));
    };
    double low = 20, high = 3000;  // seen, not seen
    // Bisection needs the threshold crossed between the two ends; these stop the test early if an
    // altered earth or error moves the crossing outside.
    ASSERT_GT(seen(low), 1);
    ASSERT_LT(seen(high), 1);
    // Halves the interval in log depth: from a ratio of 150 down to 1.0005 takes 14 steps. low
    // stays a depth still seen and high one no longer seen.
    while (high / low > 1.0005) {
      const double mid = std::sqrt(low * high);
      (seen(mid) >= 1 ? low : high) = mid;
    }
    const double doi = DepthOfInvestigation(forward, earth, errors, 0.1, 3000);
    // The bisection is good to 0.05 %, so the 3 % allowed here is room for the engine's own way of
    // finding the depth.
    EXPECT_NEAR(doi / low, 1, 0.03) << earth.resistivities[1];
  }
  // The resistive basement, which the current avoids, is seen less deep than the conductor.
  EXPECT_LT(DepthOfInvestigation(forward, {{20, 2000}, {10}}, errors, 0.1, 3000),
            DepthOfInvestigation(forward, {{200, 10}, {15}}, errors, 0.1, 3000));
}

}  // namespace
}  // namespace keltra
