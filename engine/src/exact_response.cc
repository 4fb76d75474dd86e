#include "keltra/exact_response.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

#include "checks.h"
#include "hankel_filters.h"
#include "keltra/engine_error.h"

namespace keltra {

namespace {

using Complex = std::complex<double>;

// The filter's design (kExactDesign) is shared with the exact response of any array.
const double kStep = keltra::hankel::StepOf(keltra::hankel::kExactDesign);
constexpr double kWindowCentre = keltra::hankel::kExactDesign.windowCentre;
constexpr double kWindowWidth = keltra::hankel::kExactDesign.windowWidth;
constexpr double kOmegaStep = keltra::hankel::kExactDesign.omegaStep;
// Coefficients are computed over this reach either side and trimmed where they are negligible.
constexpr int kReach = 220;

// Im ln Gamma(1/2 + iy): the recurrence up to 20.5 + iy, then Stirling's series.
double ArgGammaHalfPlusI(double y) {
  constexpr int kShift = 20;
  Complex z(0.5, y);
  double shifted = 0;
  for (int j = 0; j < kShift; ++j) shifted += std::arg(z + static_cast<double>(j));
  Complex w = z + static_cast<double>(kShift);
  Complex w2 = w * w;
  Complex series = 1.0 / (12.0 * w) - 1.0 / (360.0 * w * w2) + 1.0 / (1260.0 * w * w2 * w2) -
                   1.0 / (1680.0 * w * w2 * w2 * w2) + 1.0 / (1188.0 * w * w2 * w2 * w2 * w2);
  Complex lnGamma = (w - 0.5) * std::log(w) - w + 0.5 * std::log(2 * std::numbers::pi) + series;
  return lnGamma.imag() - shifted;
}

// The filter: rho_W(a) - rho_1 = sum over k of w[k] F(e^(k step) / a), F = T - rho_1; d1 and d2
// are the first and second derivatives of the coefficients with respect to a shift of the
// sample grid, for spacings a hair off it.
struct WennerFilterTable {
  int first = 0;  // k of element 0
  std::vector<double> w, d1, d2;
};

WennerFilterTable BuildFilter() {
  const int count = 2 * kReach + 1;
  std::vector<double> w(count), d1(count), d2(count);
  const double limit = std::numbers::pi / kStep;
  for (int j = 0; j * kOmegaStep < limit; ++j) {
    const double omega = j * kOmegaStep;
    const double window = 0.5 * std::erfc((omega - kWindowCentre) / kWindowWidth);
    const double weight = (j == 0 ? 0.5 : 1.0) * kOmegaStep * window;
    const Complex g = weight * WennerKernelMellin(omega);
    // e^(-i omega k step) from k = -kReach, turned one step at a time and renewed every 32.
    const Complex turn = std::polar(1.0, -omega * kStep);
    Complex phase;
    for (int i = 0; i < count; ++i) {
      if (i % 32 == 0) phase = std::polar(1.0, -omega * (i - kReach) * kStep);
      const Complex term = g * phase;
      w[i] += term.real();
      d1[i] += omega * term.imag();  // Re(-i omega term)
      d2[i] -= omega * omega * term.real();
      phase *= turn;
    }
  }
  const double scale = kStep / std::numbers::pi;
  double largest = 0;
  for (int i = 0; i < count; ++i) {
    w[i] *= scale;
    d1[i] *= scale;
    d2[i] *= scale;
    largest = std::max(largest, std::abs(w[i]));
  }
  auto negligible = [&](int i) {
    return std::abs(w[i]) < 1e-18 * largest && std::abs(d1[i]) < 1e-16 * largest &&
           std::abs(d2[i]) < 1e-14 * largest;
  };
  int lo = 0, hi = count - 1;
  while (lo < hi && negligible(lo)) ++lo;
  while (hi > lo && negligible(hi)) --hi;
  WennerFilterTable table;
  table.first = lo - kReach;
  table.w.assign(w.begin() + lo, w.begin() + hi + 1);
  table.d1.assign(d1.begin() + lo, d1.begin() + hi + 1);
  table.d2.assign(d2.begin() + lo, d2.begin() + hi + 1);
  return table;
}

const WennerFilterTable& Filter() {
  static const WennerFilterTable table = BuildFilter();
  return table;
}

// T(lambda) - rho_1, 0 where the first layer alone is seen.
double KernelExcess(const Earth& earth, double lambda) {
  return keltra::hankel::KernelExcess(earth.resistivities, earth.thicknesses, lambda);
}

}  // namespace

Complex WennerKernelMellin(double omega) {
  Complex twoPower = std::polar(2.0, omega * std::numbers::ln2);
  return (twoPower - 1.0) * std::polar(1.0, 2.0 * ArgGammaHalfPlusI(omega / 2));
}

double ResistivityTransform(const Earth& earth, double lambda) {
  CheckEarth(earth);
  return earth.resistivities[0] + KernelExcess(earth, lambda);
}

std::vector<double> ExactWennerResponse(const Earth& earth, std::span<const double> spacings) {
  CheckEarth(earth);
  CheckPositive("spacings", spacings);
  std::vector<double> response(spacings.size());
  if (spacings.empty()) return response;
  const WennerFilterTable& filter = Filter();
  const int length = static_cast<int>(filter.w.size());
  const double rho1 = earth.resistivities[0];

  // The spacings of a digitized curve lie on the sample grid anchored at the first one, within
  // rounding: they share one set of kernel samples, the small offsets taken up by the
  // coefficients' derivatives. A spacing further off gets samples of its own.
  constexpr double kNearGrid = 1e-4;
  const double anchor = std::log(spacings[0]);
  std::vector<long> offsets(spacings.size());
  std::vector<double> shifts(spacings.size());
  long lowest = 0, highest = 0;
  bool anyOnGrid = false;
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    const double u = (std::log(spacings[i]) - anchor) / kStep;
    offsets[i] = std::lround(u);
    shifts[i] = (u - static_cast<double>(offsets[i])) * kStep;
    if (std::abs(shifts[i]) <= kNearGrid) {
      if (!anyOnGrid) lowest = highest = offsets[i];
      lowest = std::min(lowest, offsets[i]);
      highest = std::max(highest, offsets[i]);
      anyOnGrid = true;
    }
  }
  // Shared samples: F(e^(n step) / a_0) for n = first - highest .. first + length - 1 - lowest.
  std::vector<double> samples;
  const long sampleStart = filter.first - highest;
  if (anyOnGrid) {
    samples.resize(static_cast<std::size_t>(highest - lowest + length));
    for (std::size_t n = 0; n < samples.size(); ++n)
      samples[n] = KernelExcess(
          earth,
          std::exp(static_cast<double>(sampleStart + static_cast<long>(n)) * kStep) / spacings[0]);
  }
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    double sum = 0;
    if (std::abs(shifts[i]) <= kNearGrid) {
      const double s = shifts[i];
      // Sample of k: n = k - offset; its index from sampleStart.
      const long base = filter.first - offsets[i] - sampleStart;
      for (int k = 0; k < length; ++k) {
        const double f = samples[static_cast<std::size_t>(base + k)];
        if (f != 0) sum += f * (filter.w[k] + s * (filter.d1[k] + 0.5 * s * filter.d2[k]));
      }
    } else {
      for (int k = 0; k < length; ++k) {
        const double f = KernelExcess(earth, std::exp((filter.first + k) * kStep) / spacings[i]);
        if (f != 0) sum += f * filter.w[k];
      }
    }
    response[i] = rho1 + sum;
  }
  return response;
}

double ExactWennerResponse(const Earth& earth, double spacing) {
  return ExactWennerResponse(earth, std::span<const double>(&spacing, 1))[0];
}

double RmsPercentExact(std::span<const double> observed, std::span<const double> calculated) {
  if (observed.empty()) throw EngineError(EngineFailure::kInvalidInput, "the misfit of no points");
  CheckSameLength("observed", observed.size(), "calculated", calculated.size());
  double sum = 0;
  for (std::size_t i = 0; i < observed.size(); ++i) {
    if (observed[i] == 0) ThrowDivisionByZero("an observed value");
    const double r = (observed[i] - calculated[i]) / observed[i];
    sum += r * r;
  }
  return 100 * std::sqrt(sum / static_cast<double>(observed.size()));
}

}  // namespace keltra
