#include "hankel_filters.h"

#include <algorithm>
#include <cmath>

#include "keltra/exact_response.h"

namespace keltra::hankel {

namespace {

// The fits' weight functions reach 12 natural-log units either side and leave out weights below
// 1e-12 of the largest: measured against the 32-a-decade filter, the response is then within
// 3e-8 for contrasts up to 1e4, 3e-6 up to 1e6. The exact pole-pole filter reaches as far as
// the exact Wenner one (220 of its samples) towards large lambda and keeps everything above
// 1e-17. The pole-pole kernel's transform has a pole at s = 0 (the Wenner kernel's factor
// 2^s - 1 cancels it), so its weights fall only like e^x towards small lambda r, where the
// kernel tends to rho_n - rho_0: they reach 40 units that way, e^-40 = 4e-18.
struct TableDesign {
  FilterDesign filter;
  double lowReach, highReach;
  int finePerStep;  // table steps a grid step: a spacing anywhere gets its weights cheaply
  double negligible;
};
constexpr TableDesign kGridWennerTable{kGridDesign, 12.0, 12.0, 64, 1e-12};
constexpr TableDesign kGridPolePoleTable{kGridDesign, 40.0, 12.0, 64, 1e-12};
constexpr TableDesign kExactPolePoleTable{kExactDesign, 40.0, 16.0, 64, 1e-17};

WeightFunction BuildWeightFunction(const TableDesign& design, Kernel kernel) {
  const FilterDesign& filter = design.filter;
  WeightFunction f;
  const double step = StepOf(filter);
  f.h = step / design.finePerStep;
  f.finePerStep = static_cast<std::size_t>(design.finePerStep);
  const int below = static_cast<int>(std::ceil(design.lowReach / f.h));
  const int above = static_cast<int>(std::ceil(design.highReach / f.h));
  const std::size_t count = static_cast<std::size_t>(below + above + 1);
  f.first = -below * f.h;
  std::vector<double> w(count), dw(count);
  const double scale = step / std::numbers::pi;
  for (int j = 0; j * filter.omegaStep < filter.windowCentre + 6 * filter.windowWidth; ++j) {
    const double omega = j * filter.omegaStep;
    const double window = 0.5 * std::erfc((omega - filter.windowCentre) / filter.windowWidth);
    const std::complex<double> g =
        ((j == 0 ? 0.5 : 1.0) * filter.omegaStep * window * scale) * KernelMellin(kernel, omega);
    // e^(-i omega x), turned one table step at a time and renewed every finePerStep.
    const std::complex<double> turn = std::polar(1.0, -omega * f.h);
    std::complex<double> phase;
    for (std::size_t i = 0; i < count; ++i) {
      if (i % static_cast<std::size_t>(design.finePerStep) == 0)
        phase = std::polar(1.0, -omega * (f.first + static_cast<double>(i) * f.h));
      const std::complex<double> term = g * phase;
      w[i] += term.real();
      dw[i] += omega * term.imag();  // Re(-i omega term)
      phase *= turn;
    }
  }
  double largest = 0;
  for (double v : w) largest = std::max(largest, std::abs(v));
  std::size_t lo = 0, hi = count - 1;
  while (lo < hi && std::abs(w[lo]) < design.negligible * largest) ++lo;
  while (hi > lo && std::abs(w[hi]) < design.negligible * largest) --hi;
  f.first += static_cast<double>(lo) * f.h;
  f.w.assign(w.begin() + static_cast<long>(lo), w.begin() + static_cast<long>(hi) + 1);
  f.dw.assign(dw.begin() + static_cast<long>(lo), dw.begin() + static_cast<long>(hi) + 1);
  if (kernel == Kernel::kPolePole) {
    // The tail's sums on the table's points, each from the one a grid step below.
    const std::size_t size = f.w.size(), m = static_cast<std::size_t>(design.finePerStep);
    f.sum.assign(size, 0.0);
    f.dsum.assign(size, 0.0);
    f.moment.assign(size, 0.0);
    f.dmoment.assign(size, 0.0);
    for (std::size_t i = m; i < size; ++i) {
      const double e = std::exp(f.first + static_cast<double>(i - m) * f.h);
      f.sum[i] = f.w[i - m] + f.sum[i - m];
      f.dsum[i] = f.dw[i - m] + f.dsum[i - m];
      f.moment[i] = f.w[i - m] * e + f.moment[i - m];
      f.dmoment[i] = (f.dw[i - m] + f.w[i - m]) * e + f.dmoment[i - m];
    }
  }
  return f;
}

}  // namespace

std::complex<double> KernelMellin(Kernel kernel, double omega) {
  if (kernel == Kernel::kWenner) return keltra::WennerKernelMellin(omega);
  // 2^(i omega) Gamma((1 + i omega) / 2) / Gamma((1 - i omega) / 2): the Wenner kernel's
  // without its factor (2^(1 + i omega) - 1) 2^(-i omega).
  const std::complex<double> wenner = keltra::WennerKernelMellin(omega);
  const std::complex<double> factor = std::polar(2.0, omega * std::numbers::ln2) - 1.0;
  return wenner / factor * std::polar(1.0, omega * std::numbers::ln2);
}

const WeightFunction& GridWeights(Kernel kernel) {
  static const WeightFunction wenner = BuildWeightFunction(kGridWennerTable, Kernel::kWenner);
  static const WeightFunction polePole = BuildWeightFunction(kGridPolePoleTable, Kernel::kPolePole);
  return kernel == Kernel::kWenner ? wenner : polePole;
}

const WeightFunction& ExactPolePoleWeights() {
  static const WeightFunction weights = BuildWeightFunction(kExactPolePoleTable, Kernel::kPolePole);
  return weights;
}

double KernelExcess(std::span<const double> rho, std::span<const double> thickness, double lambda) {
  const std::size_t n = rho.size();
  std::size_t start = n - 1;  // the deepest layer that is seen, taken as a half-space
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (lambda * thickness[i] >= kOpaque) {
      start = i;
      break;
    }
  }
  if (start == 0) return 0;
  double t = rho[start];
  for (std::size_t i = start; i-- > 0;) {
    const double th = std::tanh(lambda * thickness[i]);
    t = (t + rho[i] * th) / (1 + t * th / rho[i]);
  }
  return t - rho[0];
}

}  // namespace keltra::hankel
