/*
 * Places four-electrode arrays on a line and computes their geometric factors, half-spreads and
 * apparent resistivities over a layered earth. The array builders check their lengths and return
 * positions, with kAtInfinity for an absent electrode. GeometricFactor and HalfSpread run
 * CheckElectrodes before using any distance. ApparentResistivities accumulates the depths, builds
 * one grid for its readings, then evaluates the kernel on it with a workspace local to the call.
 */
#include "keltra/array_response.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "hankel_filters.h"
#include "keltra/engine_error.h"
#include "response_grid.h"

namespace keltra {

namespace {

std::string Text(double x) {
  if (std::isinf(x)) return x > 0 ? "infinity" : "-infinity";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", x);
  return buffer;
}

[[noreturn]] void Refuse(const std::string& what) {
  throw EngineError(EngineFailure::kInvalidInput, what);
}

void CheckLength(const char* what, double value) {
  // The negated comparison also refuses NaN; isfinite then refuses infinity.
  if (!(value > 0) || !std::isfinite(value))
    Refuse(std::string(what) + " must be a positive length, not " + Text(value));
}

// 1/AM - 1/BM - 1/AN + 1/BN, the terms of an electrode at infinity left out.
double InverseFactorSum(const Electrodes& e) {
  // Testing for infinity first matters when B and N are both there: their difference would be NaN
  // and spoil the whole sum.
  auto term = [](double from, double to) {
    return std::isinf(from) || std::isinf(to) ? 0.0 : 1 / std::abs(to - from);
  };
  return term(e.a, e.m) - term(e.b, e.m) - term(e.a, e.n) + term(e.b, e.n);
}

}  // namespace

Electrodes WennerAlpha(double a) {
  CheckLength("the Wenner spacing a", a);
  return {-1.5 * a, 1.5 * a, -0.5 * a, 0.5 * a};
}

// The order along the line is B, A, M, N, which gives a sum of 1/(3a) and a factor of 6 pi a.
Electrodes WennerBeta(double a) {
  CheckLength("the Wenner spacing a", a);
  return {-0.5 * a, -1.5 * a, 0.5 * a, 1.5 * a};
}

Electrodes WennerGamma(double a) {
  CheckLength("the Wenner spacing a", a);
  return {-1.5 * a, 0.5 * a, -0.5 * a, 1.5 * a};
}

Electrodes Schlumberger(double ab2, double mn2) {
  CheckLength("AB/2", ab2);
  CheckLength("MN/2", mn2);
  // Strict, since equal values would put M on A and N on B.
  if (!(mn2 < ab2)) Refuse("MN/2 " + Text(mn2) + " must be below AB/2 " + Text(ab2));
  return {-ab2, ab2, -mn2, mn2};
}

// With a = 10 and n = 2, B is at 0, A at 10, M at 30 and N at 40, so the gap between the dipoles
// is n a = 20. The separation n need not be whole.
Electrodes DipoleDipole(double a, double n) {
  CheckLength("the dipole length a", a);
  CheckLength("the dipole separation n", n);
  return {a, 0, (n + 1) * a, (n + 2) * a};
}

Electrodes PoleDipole(double a, double n) {
  CheckLength("the dipole length a", a);
  CheckLength("the separation n", n);
  return {0, kAtInfinity, n * a, (n + 1) * a};
}

Electrodes PolePole(double a) {
  CheckLength("the spacing a", a);
  return {0, kAtInfinity, a, kAtInfinity};
}

void CheckElectrodes(const Electrodes& e) {
  // Said only when refused: a check that passes writes no text.
  auto where = [&e] {
    return "electrodes A " + Text(e.a) + ", B " + Text(e.b) + ", M " + Text(e.m) + ", N " +
           Text(e.n) + ": ";
  };
  auto onLine = [&](const char* name, double x, bool mayBeAtInfinity) {
    if (std::isnan(x) || (std::isinf(x) && !(mayBeAtInfinity && x > 0)))
      Refuse(where() + name + " at " + Text(x) + " is not a position on the line" +
             (mayBeAtInfinity ? " (infinity is +infinity)" : ""));
  };
  onLine("A", e.a, false);
  onLine("B", e.b, true);
  onLine("M", e.m, false);
  onLine("N", e.n, true);
  auto apart = [&](const char* first, double x, const char* second, double y) {
    // Equal infinities pass, so that a pole-pole array may have both B and N there.
    if (x == y && !std::isinf(x))
      Refuse(where() + second + " stands on " + first + " at " + Text(x));
  };
  apart("A", e.a, "B", e.b);
  apart("M", e.m, "N", e.n);
  apart("A", e.a, "M", e.m);
  apart("A", e.a, "N", e.n);
  apart("B", e.b, "M", e.m);
  apart("B", e.b, "N", e.n);
  const double sum = InverseFactorSum(e);
  // Distinct electrodes can still cancel: A at -1, B at 1, M at 0 and N at infinity give 1 - 1 =
  // 0.
  if (sum == 0)
    Refuse(where() + "the geometric factor is infinite (M and N stand on one equipotential)");
  if (!std::isfinite(sum)) Refuse(where() + "the geometric factor is zero (electrodes too close)");
}

double GeometricFactor(const Electrodes& electrodes) {
  CheckElectrodes(electrodes);
  return 2 * std::numbers::pi / InverseFactorSum(electrodes);
}

// Half the largest distance between a current and a potential electrode, skipping those at
// infinity. A Wenner alpha array gives a; Schlumberger with AB/2 = 100 and MN/2 = 10 gives 110 / 2
// = 55.
double HalfSpread(const Electrodes& e) {
  CheckElectrodes(e);
  double largest = std::abs(e.m - e.a);
  if (!std::isinf(e.n)) largest = std::max(largest, std::abs(e.n - e.a));
  if (!std::isinf(e.b)) {
    largest = std::max(largest, std::abs(e.m - e.b));
    if (!std::isinf(e.n)) largest = std::max(largest, std::abs(e.n - e.b));
  }
  return largest / 2;
}

std::vector<double> ApparentResistivities(const Earth& earth,
                                          std::span<const Electrodes> readings) {
  CheckEarth(earth);
  std::vector<double> depths;
  double above = 0;
  // Running sums: thicknesses 2 and 3 give interface depths 2 and 5; a uniform earth leaves the
  // list empty.
  for (double h : earth.thicknesses) depths.push_back(above += h);
  // Below lambda L = 1e-6 (TailLength) the kernel is rho_n - rho_0 + beta lambda to about 1e-12
  // of rho_n: the weights there are taken as the tail's sums, and not made.
  constexpr double kTailCut = 1e-6;
  detail::Tails tails;
  // Without interfaces both limits are 0, because there is no first thickness to divide by. The
  // same tails object goes on to Evaluate, so this call comes first.
  const detail::Grid grid = detail::GridKernel::ForElectrodes(
      readings, hankel::StepOf(hankel::kExactDesign), hankel::ExactPolePoleWeights(), nullptr,
      kTailCut, tails,
      depths.empty() ? 0 : kTailCut / detail::TailLength(earth.resistivities, earth.thicknesses),
      depths.empty() ? 0 : hankel::kOpaque / earth.thicknesses[0]);
  std::vector<double> response(readings.size());
  ArrayResponseAtElectrodes::Workspace workspace;
  detail::GridKernel::Evaluate(grid.lambdas, grid.firstSample, grid.weights, &tails,
                               {earth.resistivities, earth.thicknesses, depths}, response, {},
                               false, workspace);
  return response;
}

// Builds a grid for its single reading, so several readings over one earth are better passed to
// ApparentResistivities together.
double ApparentResistivity(const Earth& earth, const Electrodes& electrodes) {
  return ApparentResistivities(earth, std::span<const Electrodes>(&electrodes, 1))[0];
}

}  // namespace keltra
