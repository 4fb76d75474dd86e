/*
 * Checks the array response engine against a slow quadrature written here on its own.
 * HankelQuadrature turns the kernel's excess over the top resistivity into a pole-pole excess,
 * QuadratureResponse sums that over a reading's electrode pairs, and the first test compares the
 * result with ApparentResistivities over tables of arrays, spacings and earths. The later tests
 * cover geometric factors, refused geometries and the form prepared for fixed electrodes: its
 * agreement with the exact response, its derivatives against central differences, and its use from
 * several threads at once.
 */
#include "keltra/array_response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "keltra/engine_error.h"
#include "keltra/few_layer_fit.h"
#include "support/gauss_legendre.h"

namespace keltra {
namespace {

// T(lambda) - rho_1 by the recurrence, written out here apart from the engine's.
double Excess(const Earth& earth, double lambda) {
  const std::size_t n = earth.resistivities.size();
  double t = earth.resistivities[n - 1];
  // The test comes before the decrement, so the body sees n - 2 down to 0 and no wrapped unsigned
  // index. One layer skips the loop and gives an excess of 0.
  for (std::size_t i = n - 1; i-- > 0;) {
    const double rho = earth.resistivities[i];
    const double th = std::tanh(lambda * earth.thicknesses[i]);
    t = (t + rho * th) / (1 + t * th / rho);
  }
  // Without rho_1 the kernel decays like exp(-2 lambda h_1), which lets the integral be cut off;
  // QuadratureResponse adds rho_1 back.
  return t - earth.resistivities[0];
}

// rho_PP(r) - rho_1 = integral over x of F(x / r) J0(x): adaptive Gauss-Legendre (10 points
// against 20, halving until they agree) between consecutive zeros of J0, the first span cut
// geometrically towards 0; beyond x = 100, where F changes little from one span to the next,
// the alternating tail's partial sums are extrapolated by Euler's transformation.
class HankelQuadrature {
 public:
  HankelQuadrature() {
    for (int n : {10, 20}) rules_.push_back(support::GaussLegendre(n));
    for (int k = 1; k <= 400; ++k) {
      // pi (k - 1/4) is close to the k-th zero of J0: 2.356 for k = 1, where the zero is 2.405.
      // The derivative of J0 is -J1, so adding J0 / J1 is a Newton step.
      double x = std::numbers::pi * (k - 0.25);
      for (int it = 0; it < 30; ++it) x += std::cyl_bessel_j(0.0, x) / std::cyl_bessel_j(1.0, x);
      zeros_.push_back(x);
    }
  }

  // r must be finite and above 0. The call writes scale_ although it is const, so one object
  // serves one thread at a time.
  double PolePoleExcess(const Earth& earth, double r) const {
    scale_ = 0;
    for (double rho : earth.resistivities) scale_ = std::max(scale_, rho);
    auto f = [&](double x) { return Excess(earth, x / r) * std::cyl_bessel_j(0.0, x); };
    const double nearZero = zeros_[0] * 1e-13;
    // The stretch from 0 to nearZero is taken as a rectangle, with J0 as 1 and the kernel at
    // lambda = 0, because the geometric spans below would not reach 0.
    double sum = nearZero * Excess(earth, 0);
    // When r is small against the layers, the kernel changes at x near r / h, far below the first
    // zero; shrinking spans resolve that. The max ends the last span at nearZero, with no gap or
    // overlap.
    for (double hi = zeros_[0]; hi > nearZero; hi /= 1.5)
      sum += Adaptive(f, std::max(nearZero, hi / 1.5), hi, 0);
    // An earth of one layer has no thickness. With 0 the cut-off tests below do not fire, and the
    // excess is 0 in any case.
    const double top = earth.thicknesses.empty() ? 0 : earth.thicknesses[0];
    std::size_t k = 0;
    // This stops at k = 32, where the zero is about 102.9, and the tail takes at most 30 spans
    // more, so k + 1 stays well inside the 400 zeros.
    for (; zeros_[k] < 100; ++k) {
      sum += Adaptive(f, zeros_[k], zeros_[k + 1], 0);
      // The decay is exp(-2 h_1 x / r), and exp(-50) is about 2e-22. With h_1 = 1 and r = 1 the
      // sum is returned once x has passed 25.
      if (2 * top * zeros_[k] / r > 50) return sum;  // F below 1e-21 of its size beyond
    }
    // Starting with the sum so far gives Extrapolate the one entry it needs at least.
    std::vector<double> partial{sum};
    for (int j = 0; j < 30 && 2 * top * zeros_[k] / r <= 50; ++j, ++k) {
      sum += Adaptive(f, zeros_[k], zeros_[k + 1], 0);
      partial.push_back(sum);
    }
    return Extrapolate(partial);
  }

 private:
  using Rule = support::GaussLegendreRule;

  // The nodes belong to [-1, 1]: they are scaled by half the span and shifted to its middle, and
  // the sum is scaled by the same half span.
  double Apply(const Rule& rule, const std::function<double(double)>& f, double lo,
               double hi) const {
    double s = 0;
    for (std::size_t i = 0; i < rule.nodes.size(); ++i)
      s += rule.weights[i] * f(0.5 * (hi + lo) + 0.5 * (hi - lo) * rule.nodes[i]);
    return 0.5 * (hi - lo) * s;
  }

  double Adaptive(const std::function<double(double)>& f, double lo, double hi, int depth) const {
    const double coarse = Apply(rules_[0], f, lo, hi), fine = Apply(rules_[1], f, lo, hi);
    // The tolerance is proportional to the span's length, so the halves' tolerances add up to that
    // of the whole. The depth limit ends the halving where rounding keeps the two rules apart.
    if (std::abs(fine - coarse) <= 1e-13 * scale_ * (hi - lo) || depth > 30) return fine;
    const double mid = 0.5 * (lo + hi);
    return Adaptive(f, lo, mid, depth + 1) + Adaptive(f, mid, hi, depth + 1);
  }

  // The limit of an alternating series' partial sums whose terms change smoothly: means of
  // neighbours, taken again and again (Euler's transformation of the tail).
  static double Extrapolate(std::vector<double> s) {
    while (s.size() > 1) {
      // Working upwards in place is sound because s[i + 1] still holds its old value when read.
      // The sums 1, 0, 1, 0 become 0.5, 0.5, 0.5 after one pass, and further passes keep 0.5.
      for (std::size_t i = 0; i + 1 < s.size(); ++i) s[i] = 0.5 * (s[i] + s[i + 1]);
      s.pop_back();
    }
    return s[0];
  }

  std::vector<Rule> rules_;
  std::vector<double> zeros_;
  // The largest resistivity of the earth in hand, set by PolePoleExcess before Adaptive reads it,
  // so that the error bound follows the size of the values.
  mutable double scale_ = 1;
};

// rho_a = rho_1 + K / (2 pi) sum s (rho_PP(r) - rho_1) / r, K from the positions.
double QuadratureResponse(const HankelQuadrature& q, const Earth& earth, const Electrodes& e) {
  struct Term {
    double from, to, sign;
  };
  // The potential at M less that at N, with current entering at A and leaving at B.
  const Term terms[] = {{e.a, e.m, 1}, {e.b, e.m, -1}, {e.a, e.n, -1}, {e.b, e.n, 1}};
  double inverse = 0, sum = 0;
  for (const Term& t : terms) {
    // A pair with an electrode at infinity adds nothing to the potential or to K, so skipping it
    // gives the pole-dipole and pole-pole formulas.
    if (std::isinf(t.from) || std::isinf(t.to)) continue;
    const double r = std::abs(t.to - t.from);
    inverse += t.sign / r;
    sum += t.sign * q.PolePoleExcess(earth, r) / r;
  }
  // K / (2 pi) is 1 / inverse. For Wenner alpha with a = 1, inverse is 1 - 1/2 - 1/2 + 1 = 1.
  return earth.resistivities[0] + sum / inverse;
}

// High contrasts both ways, thin layers and a thick one; the top layer 1 thick.
const Earth kEarths[] = {
    {{1, 10000}, {1}},
    {{1, 0.0001}, {1}},
    {{100, 1, 10000}, {1, 0.2}},
    {{10, 3000, 1}, {1, 0.05}},
    {{50, 5000, 2, 800}, {1, 3, 40}},
    {{100, 1500, 60, 250, 3000}, {1, 2.7, 8, 23}},
};

struct ArrayCase {
  const char* name;
  std::function<Electrodes(double)> at;  // the electrodes at a spacing
};

// Where n is above 1 the dipole is the spacing over n, so the gap between the dipoles equals the
// spacing.
const std::vector<ArrayCase>& Arrays() {
  static const std::vector<ArrayCase> arrays = {
      {"Wenner alpha", [](double a) { return WennerAlpha(a); }},
      {"Wenner beta", [](double a) { return WennerBeta(a); }},
      {"Wenner gamma", [](double a) { return WennerGamma(a); }},
      {"Schlumberger MN/2 = AB/2 / 5", [](double l) { return Schlumberger(l, l / 5); }},
      {"Schlumberger MN/2 = AB/2 / 20", [](double l) { return Schlumberger(l, l / 20); }},
      {"dipole-dipole n = 1", [](double a) { return DipoleDipole(a, 1); }},
      {"dipole-dipole n = 5", [](double a) { return DipoleDipole(a / 5, 5); }},
      {"pole-dipole n = 3", [](double a) { return PoleDipole(a / 3, 3); }},
      {"pole-pole", [](double a) { return PolePole(a); }},
      {"any, off centre",
       [](double a) {
         // The distances AM, BM, AN and BN are 1.9, 4.1, 2.8 and 5 times a. As they all differ, no
         // symmetry can hide a swapped pair.
         return Electrodes{0.3 * a, -1.9 * a, 2.2 * a, 3.1 * a};
       }},
  };
  return arrays;
}

std::vector<double> Spacings() {
  std::vector<double> s;
  // Gives 11 spacings from 0.01 to about 4809, from far above the first interface of the earths to
  // far below their last.
  for (double x = 0.01; x <= 10000; x *= 3.7) s.push_back(x);
  return s;
}

TEST(ArrayResponse, AgreesWithAnIndependentHankelQuadratureForEveryArray) {
  const HankelQuadrature quadrature;
  const std::vector<double> spacings = Spacings();
  for (const ArrayCase& array : Arrays()) {
    std::vector<Electrodes> readings;
    for (double s : spacings) readings.push_back(array.at(s));
    for (const Earth& earth : kEarths) {
      const std::vector<double> rho = ApparentResistivities(earth, readings);
      for (std::size_t i = 0; i < readings.size(); ++i) {
        const double expected = QuadratureResponse(quadrature, earth, readings[i]);
        // The ratio is compared because the resistivities span many decades, which one absolute
        // bound could not serve.
        EXPECT_NEAR(rho[i] / expected, 1, 1e-7)
            << array.name << ", spacing " << spacings[i] << ", earth of "
            << earth.resistivities.size() << " layers, top " << earth.resistivities[0]
            << ", second " << earth.resistivities[1];
      }
    }
  }
}

TEST(ArrayResponse, GeometricFactorsOfTheCommonArrays) {
  const double pi = std::numbers::pi, a = 2.5;
  struct Case {
    Electrodes electrodes;
    double k;
  };
  const Case cases[] = {
      {WennerAlpha(a), 2 * pi * a},
      {WennerBeta(a), 6 * pi * a},
      {WennerGamma(a), 3 * pi * a},
      {Schlumberger(10, 1), pi * (100 - 1) / 2},
      {DipoleDipole(a, 3), pi * 3 * 4 * 5 * a},
      {PoleDipole(a, 3), 2 * pi * 3 * 4 * a},
      {PolePole(a), 2 * pi * a},
  };
  const Earth uniform{{42}, {}};
  for (const Case& c : cases) {
    EXPECT_NEAR(GeometricFactor(c.electrodes), c.k, 1e-12 * c.k);
    // Over a uniform earth every array reads the earth's resistivity.
    EXPECT_NEAR(ApparentResistivity(uniform, c.electrodes), 42, 1e-12);
  }
  // These values equal half the longest distance from a current to a potential electrode: for
  // Schlumberger(10, 2), A to N is 12, half of it 6.
  EXPECT_DOUBLE_EQ(HalfSpread(WennerAlpha(a)), a);
  EXPECT_DOUBLE_EQ(HalfSpread(Schlumberger(10, 2)), 6);
  EXPECT_DOUBLE_EQ(HalfSpread(PolePole(a)), a / 2);
}

TEST(ArrayResponse, RefusesCollapsedGeometriesNamingThePoint) {
  struct Case {
    Electrodes electrodes;
    const char* words;
  };
  // In the fifth case M is midway between A and B and N is at infinity, so 1/1 - 1/1 leaves 0 to
  // divide by.
  const Case cases[] = {
      {{0, 3, 1, 1}, "N stands on M at 1"},
      {{0, 3, 0, 1}, "M stands on A at 0"},
      {{0, 0, 1, 2}, "B stands on A at 0"},
      {{0, 3, 3, 1}, "M stands on B at 3"},
      {{0, 2, 1, kAtInfinity}, "geometric factor is infinite"},
      {{kAtInfinity, 3, 1, 2}, "A at infinity is not a position"},
      {{0, 3, std::nan(""), 2}, "M at nan"},
      {{0, -kAtInfinity, 1, 2}, "B at -infinity"},
  };
  for (const Case& c : cases) {
    try {
      GeometricFactor(c.electrodes);
      ADD_FAILURE() << "accepted " << c.words;
    } catch (const EngineError& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(Schlumberger(5, 5), EngineError);
  EXPECT_THROW(DipoleDipole(1, 0), EngineError);
  // Two resistivities need one thickness between them.
  EXPECT_THROW(ApparentResistivity({{10, 20}, {}}, WennerAlpha(1)), EngineError);
  EXPECT_THROW(ApparentResistivity({{10, -20}, {1}}, WennerAlpha(1)), EngineError);
}

// The fits' form at fixed electrodes: overlapping Schlumberger segments and dipole arrays.
std::vector<Electrodes> FieldReadings() {
  std::vector<Electrodes> readings;
  for (int i = 0; i < 13; ++i) {
    const double ab2 = 1.5 * std::pow(10.0, i / 5.0);
    readings.push_back(Schlumberger(ab2, ab2 < 20 ? 0.5 : 5));
    // AB/2 of about 23.8 and 37.7 is read with both MN/2 of 5 and 0.5, which makes the segments
    // overlap.
    if (ab2 > 15 && ab2 < 40) readings.push_back(Schlumberger(ab2, 0.5));
  }
  for (double n : {1.0, 2.0, 4.0, 6.0}) readings.push_back(DipoleDipole(5, n));
  for (double n : {1.0, 3.0}) readings.push_back(PoleDipole(2, n));
  readings.push_back(WennerAlpha(7.3));
  return readings;
}

TEST(ArrayResponseAtElectrodes, AgreesWithTheExactResponseAndTheWennerForm) {
  const std::vector<Electrodes> readings = FieldReadings();
  const ArrayResponseAtElectrodes response(readings);
  ASSERT_EQ(response.size(), readings.size());
  std::vector<double> rho(readings.size());
  for (const Earth& earth : kEarths) {
    response.Response(earth, rho);
    const std::vector<double> exact = ApparentResistivities(earth, readings);
    for (std::size_t i = 0; i < readings.size(); ++i)
      EXPECT_NEAR(rho[i] / exact[i], 1, 3e-6) << "reading " << i;
  }
  // Wenner alpha electrodes give the Wenner form's numbers to the last bit.
  const std::vector<double> spacings{0.37, 1, 4.4, 19, 160};
  std::vector<Electrodes> wenner;
  for (double a : spacings) wenner.push_back(WennerAlpha(a));
  const Earth earth{{80, 8, 400}, {2, 7}};
  std::vector<double> viaElectrodes(spacings.size()), viaSpacings(spacings.size());
  ArrayResponseAtElectrodes(wenner).Response(earth, viaElectrodes);
  WennerResponseAtSpacings(spacings).Response(earth, viaSpacings);
  for (std::size_t i = 0; i < spacings.size(); ++i)
    EXPECT_EQ(viaElectrodes[i], viaSpacings[i]) << spacings[i];
}

TEST(ArrayResponseAtElectrodes, DerivativesAreThoseOfTheResponse) {
  const std::vector<Electrodes> readings = FieldReadings();
  const ArrayResponseAtElectrodes response(readings);
  const Earth earth{{80, 8, 400, 30}, {2, 7, 41}};
  // Running sums of the thicknesses 2, 7 and 41. The derivatives are by interface depth, so moving
  // one depth changes the layers on both sides of it.
  const std::vector<double> depths{2, 9, 50};
  // Each reading has a row of seven: four resistivities, then three depths. Passing false below
  // leaves out the depths, hence m * 4.
  const std::size_t m = readings.size(), columns = 7;
  std::vector<double> rho(m), derivatives(m * columns), onlyRho(m * 4);
  response.ResponseAndDerivatives(earth, rho, derivatives);
  response.ResponseAndDerivatives(earth, rho, onlyRho, false);
  auto earthOf = [](std::vector<double> r, const std::vector<double>& d) {
    return Earth{std::move(r), {d[0], d[1] - d[0], d[2] - d[1]}};
  };
  for (std::size_t c = 0; c < columns; ++c) {
    // Central differences in the value's logarithm, the other depths held.
    const double step = 1e-5;
    std::vector<double> ru = earth.resistivities, rd = ru, du = depths, dd = depths;
    (c < 4 ? ru[c] : du[c - 4]) *= std::exp(step);
    (c < 4 ? rd[c] : dd[c - 4]) *= std::exp(-step);
    std::vector<double> above(m), below(m);
    response.Response(earthOf(ru, du), above);
    response.Response(earthOf(rd, dd), below);
    for (std::size_t i = 0; i < m; ++i) {
      EXPECT_NEAR(derivatives[i * columns + c], (above[i] - below[i]) / (2 * step), 1e-6 * rho[i])
          << "value " << c << " reading " << i;
      if (c < 4) {
        EXPECT_EQ(onlyRho[i * 4 + c], derivatives[i * columns + c]);
      }
    }
  }
}

TEST(ArrayResponseAtElectrodes, ThreadsSharingOneFormGetTheNumbersOfOne) {
  const std::vector<Electrodes> readings = FieldReadings();
  const ArrayResponseAtElectrodes response(readings);
  auto earthOf = [](int k) { return Earth{{10.0 + k, 1000.0 - k, 3}, {1 + 0.1 * k, 5}}; };
  std::vector<std::vector<double>> alone(40, std::vector<double>(readings.size()));
  for (int k = 0; k < 40; ++k) response.Response(earthOf(k), alone[k]);
  // One counter per thread, so no two threads write the same element; they are read after the
  // joins.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      std::vector<double> rho(readings.size()), d(readings.size() * 5);
      for (int round = 0; round < 5; ++round)
        for (int k = 0; k < 40; ++k) {
          // The numbers in alone came from Response, so this also requires the derivative call to
          // give the same rho to the last bit.
          response.ResponseAndDerivatives(earthOf(k), rho, d);
          if (rho != alone[k]) ++wrong[t];
        }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace keltra
