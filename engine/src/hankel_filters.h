#pragma once

// The digital filters of the Hankel integrals of the layered kernel, shared by the exact
// responses and the fits' responses at fixed electrodes: their designs, the weight functions
// they make and the kernel they are applied to. Internal to the engine.

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <vector>

namespace keltra::hankel {

// tanh(x) is 1 to the last bit from here on: a layer at least this thick (in lambda h) hides
// everything beneath it.
inline constexpr double kOpaque = 19.0;

/// A filter made from the Mellin transform of its kernel: samples a decade of the kernel's grid;
/// the band kept, a window 1 below windowCentre that falls over windowWidth (erfc), so that the
/// weights decay like a Gaussian; the step of the trapezoidal rule over omega.
struct FilterDesign {
  int samplesPerDecade;
  double windowCentre;
  double windowWidth;
  double omegaStep;
};

/// The exact Wenner response's filter (32 a decade, so the 1/8-decade spacings of a digitized
/// curve fall on every fourth sample; the band ends well inside the Nyquist limit 43.7, where the
/// layered kernel's spectrum is below ~1e-16).
inline constexpr FilterDesign kExactDesign{32, 25.0, 2.5, 0.05};
/// The fits' filter, 20 a decade (Nyquist limit 27.3): within about 1e-6 of the exact one for
/// contrasts up to 1e6, at two thirds of the samples.
inline constexpr FilterDesign kGridDesign{20, 19.0, 2.0, 0.1};

inline double StepOf(const FilterDesign& design) {
  return std::numbers::ln10 / design.samplesPerDecade;
}

/// The kernels in x = lambda r whose Hankel integrals the filters take.
enum class Kernel {
  kWenner,    // 2 (J0(x) - J0(2x)): rho_W(a) - rho_0
  kPolePole,  // J0(x): rho_PP(r) - rho_0
};

/// The Mellin transform of the kernel at 1 + i omega.
std::complex<double> KernelMellin(Kernel kernel, double omega);

/// Cubic Hermite interpolation on a table of step h from x0: 0 below it, the last value beyond.
inline double Interpolate(const std::vector<double>& v, const std::vector<double>& dv, double x0,
                          double h, double x) {
  const double u = (x - x0) / h;
  if (!(u >= 0)) return 0;
  if (u >= static_cast<double>(v.size() - 1)) return v.back();
  const auto m = static_cast<std::size_t>(u);
  const double t = u - static_cast<double>(m), t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * v[m] + (t3 - 2 * t2 + t) * h * dv[m] +
         (-2 * t3 + 3 * t2) * v[m + 1] + (t3 - t2) * h * dv[m + 1];
}

/// A filter's weight as a function of the log-domain shift x, tabulated finely and interpolated
/// (cubic Hermite): the response is rho_0 + sum over grid points g of
/// W(ln lambda_g + ln r) (T(lambda_g) - rho_0).
///
/// The pole-pole weights also keep the sums of their tail towards small lambda, where the
/// kernel is rho_n - rho_0 + beta lambda to within (lambda D)^2 (D the deepest interface's
/// depth): over the grid points below x, TailSum = sum W(x - k step), k = 1, 2, .., and
/// TailMoment = sum W(x - k step) e^(x - k step); so that a reading's grid points below a cut
/// need no kernel sample nor dot product.
struct WeightFunction {
  double first = 0;  // x of element 0
  double h = 0;      // table step
  std::vector<double> w, dw;
  std::vector<double> sum, dsum, moment, dmoment;  // the tail's, pole-pole only
  std::size_t finePerStep = 1;                     // table steps a grid step

  double operator()(double x) const {
    const double u = (x - first) / h;
    if (!(u >= 0) || u >= static_cast<double>(w.size() - 1)) return 0;
    const auto m = static_cast<std::size_t>(u);
    const double t = u - static_cast<double>(m), t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * w[m] + (t3 - 2 * t2 + t) * h * dw[m] +
           (-2 * t3 + 3 * t2) * w[m + 1] + (t3 - t2) * h * dw[m + 1];
  }
  /// out[j] += coefficient W(x0 + j grid steps) for j < count, the grid step being `stride`
  /// table steps: one interpolation's basis serves every point, whose index moves by stride.
  void Accumulate(double x0, std::size_t stride, double coefficient, std::span<double> out) const {
    const double u0 = (x0 - first) / h;
    const double base = std::floor(u0);
    const double t = u0 - base, t2 = t * t, t3 = t2 * t;
    const double a = coefficient * (2 * t3 - 3 * t2 + 1), b = coefficient * (t3 - 2 * t2 + t) * h;
    const double c = coefficient * (-2 * t3 + 3 * t2), d = coefficient * (t3 - t2) * h;
    const long last = static_cast<long>(w.size()) - 1;
    for (std::size_t j = 0; j < out.size(); ++j) {
      const long m = static_cast<long>(base) + static_cast<long>(j * stride);
      if (m < 0) continue;
      if (m >= last) break;
      const auto k = static_cast<std::size_t>(m);
      out[j] += a * w[k] + b * dw[k] + c * w[k + 1] + d * dw[k + 1];
    }
  }
  double TailSum(double x) const { return Interpolate(sum, dsum, first, h, x); }
  double TailMoment(double x) const { return Interpolate(moment, dmoment, first, h, x); }
  double low() const { return first; }
  double high() const { return first + h * static_cast<double>(w.size() - 1); }
};

/// The weight functions, each made once: the fits' Wenner and pole-pole filters
/// (kGridDesign) and the exact pole-pole filter (kExactDesign).
const WeightFunction& GridWeights(Kernel kernel);
const WeightFunction& ExactPolePoleWeights();

/// T(lambda) - rho_0 of the layers (resistivities from the top, thicknesses of all but the
/// last), 0 where the first layer alone is seen.
double KernelExcess(std::span<const double> resistivities, std::span<const double> thicknesses,
                    double lambda);

}  // namespace keltra::hankel
