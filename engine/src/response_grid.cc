/*
 * Computes apparent resistivities over a layered earth, and their derivatives by the logarithms of
 * the model's values, as weighted sums of the resistivity transform T on one grid of lambda shared
 * by the readings. GridKernel first lays the grid and works out each reading's weights, which
 * depend on the electrodes and not on the earth. Evaluate then samples T for a given earth and
 * takes dot products with the weights. Pole-pole readings replace the smallest lambdas by a
 * two-term tail. The classes at the end keep a laid grid, so that one grid serves many earths.
 */
#include "response_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "checks.h"
#include "keltra/engine_error.h"
#include "keltra/few_layer_fit.h"

namespace keltra::detail {

namespace {

// Four partial sums, so that the compiler may keep them in vector registers without reordering
// any one of them.
double Dot(const double* w, const double* f, std::size_t length) {
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
  std::size_t k = 0;
  for (; k + 4 <= length; k += 4) {
    s0 += w[k] * f[k];
    s1 += w[k + 1] * f[k + 1];
    s2 += w[k + 2] * f[k + 2];
    s3 += w[k + 3] * f[k + 3];
  }
  // The one to three elements left over go into s0: with length 6, k = 0..3 fill the four sums and
  // k = 4, 5 join the first.
  for (; k < length; ++k) s0 += w[k] * f[k];
  return (s0 + s1) + (s2 + s3);
}

// The terms of rho_a = rho_0 + sum c (rho_PP(r) - rho_0), c = K s / (2 pi r), equal distances
// joined (AM and BN of a symmetric array).
std::vector<Term> TermsOf(const Electrodes& e) {
  const double k = GeometricFactor(e);
  std::vector<Term> terms;
  auto add = [&](double from, double to, double sign) {
    // An electrode at infinity adds nothing, as 1/r is 0 there. It must be left out before the
    // subtraction, since infinity minus infinity is NaN.
    if (std::isinf(from) || std::isinf(to)) return;
    const double r = std::abs(to - from);
    const double c = k * sign / (2 * std::numbers::pi * r);
    // With A M N B at 0, 1, 2, 3, K is 2 pi: AM and BN join at r = 1 with c = 1 + 1 = 2, BM and AN
    // at r = 2 with c = -0.5 - 0.5 = -1. Distances that differ by rounding stay separate terms,
    // which leaves the sum the same.
    for (Term& t : terms)
      if (t.distance == r) {
        t.coefficient += c;
        return;
      }
    terms.push_back({r, c});
  };
  add(e.a, e.m, 1);
  add(e.b, e.m, -1);
  add(e.a, e.n, -1);
  add(e.b, e.n, 1);
  return terms;
}

// The spacing of a Wenner alpha array (A M N B or B N M A, a apart, to 1e-12), or 0.
double WennerSpacingOf(const Electrodes& e) {
  if (std::isinf(e.b) || std::isinf(e.n)) return 0;
  const double am = e.m - e.a, mn = e.n - e.m, nb = e.b - e.n;
  const double a = std::abs(mn);
  // The signs matter as well as the lengths: equal distances alone would also fit an array that
  // folds back on itself.
  const bool inOrder = (am > 0 && mn > 0 && nb > 0) || (am < 0 && mn < 0 && nb < 0);
  constexpr double kSame = 1e-12;
  if (!inOrder || std::abs(std::abs(am) - a) > kSame * a || std::abs(std::abs(nb) - a) > kSame * a)
    return 0;
  return a;
}

// Where a reading's weights lie on the grid, by its terms' distances.
struct Reach {
  // The limits start reversed, so that the first Add replaces both.
  int lowest = std::numeric_limits<int>::max(), highest = std::numeric_limits<int>::min();
  void Add(const hankel::WeightFunction& weights, double lnR, double step) {
    // Grid point g stands for ln lambda = g step, and its weight is taken at g step + lnR.
    // Rounding inwards keeps to points between low() and high(): step 0.1, lnR = 2 and low() =
    // -5.03 give -70.3, so g = -70.
    lowest = std::min(lowest, static_cast<int>(std::ceil((weights.low() - lnR) / step)));
    highest = std::max(highest, static_cast<int>(std::floor((weights.high() - lnR) / step)));
  }
};

// Reaches -5..3 and -2..6 give the 12 points -5..6, with firstSample 0 and 3. The lambdas rise
// with the index, which Evaluate relies on when it stops at the first opaque point. Without
// readings the grid is empty and *low keeps its value.
Grid Lay(const std::vector<Reach>& reaches, double step, int* low = nullptr) {
  Grid grid;
  if (reaches.empty()) return grid;
  int gridLow = std::numeric_limits<int>::max(), gridHigh = std::numeric_limits<int>::min();
  for (const Reach& r : reaches) {
    gridLow = std::min(gridLow, r.lowest);
    gridHigh = std::max(gridHigh, r.highest);
  }
  for (int g = gridLow; g <= gridHigh; ++g) grid.lambdas.push_back(std::exp(g * step));
  for (const Reach& r : reaches) grid.firstSample.push_back(r.lowest - gridLow);
  if (low != nullptr) *low = gridLow;
  return grid;
}

}  // namespace

// Each ratio is at least 1, so the length is no less than the total thickness and grows with the
// contrast to the bottom layer. Resistivities 100, 10 and thickness 5 give 5 x 10 = 50. A single
// layer gives 0, so Evaluate, which divides by the length, asks for it only when n > 1.
double TailLength(std::span<const double> rho, std::span<const double> thickness) {
  const double last = rho[rho.size() - 1];
  double length = 0;
  for (std::size_t i = 0; i + 1 < rho.size(); ++i)
    length += thickness[i] * std::max(rho[i] / last, last / rho[i]);
  return length;
}

void CheckLayerCounts(std::size_t resistivities, std::size_t interfaces) {
  // Adding 1 to interfaces avoids resistivities - 1, which would wrap around for an unsigned 0.
  if (resistivities == 0 || interfaces + 1 != resistivities)
    throw EngineError(EngineFailure::kInvalidInput,
                      "a layered model needs one depth fewer than resistivities");
}

Grid GridKernel::ForSpacings(std::span<const double> spacings) {
  const hankel::WeightFunction& weights = hankel::GridWeights(hankel::Kernel::kWenner);
  const double step = hankel::StepOf(hankel::kGridDesign);
  std::vector<Reach> reaches(spacings.size());
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    // Tested before the logarithm is taken; the negation catches NaN as well.
    if (!(spacings[i] > 0) || !std::isfinite(spacings[i]))
      ThrowNotPositive("spacings", i, spacings[i]);
    reaches[i].Add(weights, std::log(spacings[i]), step);
  }
  Grid grid = Lay(reaches, step);
  for (std::size_t i = 0; i < spacings.size(); ++i) {
    const double lnA = std::log(spacings[i]);
    std::vector<double> w;
    for (int g = reaches[i].lowest; g <= reaches[i].highest; ++g)
      w.push_back(weights(g * step + lnA));
    grid.weights.push_back(std::move(w));
  }
  return grid;
}

// Two passes: the first finds how far each reading's weights reach, and the second fills the
// weights and the tail's data once the grid is laid. A Wenner array takes a single weight function
// of its spacing if wenner is given; other readings sum pole-pole terms.
Grid GridKernel::ForElectrodes(std::span<const Electrodes> readings, double step,
                               const hankel::WeightFunction& polePole,
                               const hankel::WeightFunction* wenner, double tailCut, Tails& tails,
                               double smallestLambda, double largestLambda) {
  std::vector<Reach> reaches(readings.size());
  std::vector<std::vector<Term>> terms(readings.size());
  std::vector<double> wennerSpacing(readings.size(), 0.0);
  // The limits on lambda become grid points, rounded outwards; a value of 0 or less sets no limit.
  const int floor = smallestLambda > 0
                        ? static_cast<int>(std::floor(std::log(smallestLambda) / step))
                        : std::numeric_limits<int>::min();
  const int ceiling = largestLambda > 0
                          ? static_cast<int>(std::ceil(std::log(largestLambda) / step))
                          : std::numeric_limits<int>::max();
  for (std::size_t i = 0; i < readings.size(); ++i) {
    terms[i] = TermsOf(readings[i]);  // checks the electrodes
    if (wenner != nullptr) wennerSpacing[i] = WennerSpacingOf(readings[i]);
    if (wennerSpacing[i] > 0) {
      reaches[i].Add(*wenner, std::log(wennerSpacing[i]), step);
      // The empty list tells Evaluate that this reading has no tail.
      terms[i].clear();
    } else {
      for (const Term& t : terms[i]) reaches[i].Add(polePole, std::log(t.distance), step);
      // Trimming leaves at least one point: -40..30 becomes -20..30 for a floor of -20, but 30..30
      // for a floor of 50. The size of w below, highest - lowest + 1, therefore stays positive.
      reaches[i].lowest = std::max(reaches[i].lowest, std::min(floor, reaches[i].highest));
      reaches[i].highest = std::max(reaches[i].lowest, std::min(ceiling, reaches[i].highest));
    }
  }
  int gridLow = 0;
  Grid grid = Lay(reaches, step, &gridLow);
  tails.step = step;
  tails.gridLow = gridLow;
  // Only the address is kept, so the weight function must live as long as the tails are used.
  tails.polePole = &polePole;
  tails.tailCut = tailCut;
  // One past the last index means that there is no Wenner reading; the loop lowers it to the first
  // sample that one needs.
  tails.firstWenner = static_cast<int>(grid.lambdas.size());
  for (std::size_t i = 0; i < readings.size(); ++i) {
    std::vector<double> w;
    if (wennerSpacing[i] > 0) {
      tails.firstWenner = std::min(tails.firstWenner, grid.firstSample[i]);
      const double lnA = std::log(wennerSpacing[i]);
      for (int g = reaches[i].lowest; g <= reaches[i].highest; ++g)
        w.push_back((*wenner)(g * step + lnA));
    } else {
      w.assign(static_cast<std::size_t>(reaches[i].highest - reaches[i].lowest + 1), 0.0);
      // The terms share one w that starts at zero, so a reading costs Evaluate one dot product for
      // the response, not one per term.
      for (const Term& t : terms[i])
        polePole.Accumulate(reaches[i].lowest * step + std::log(t.distance), polePole.finePerStep,
                            t.coefficient, w);
    }
    grid.weights.push_back(std::move(w));
  }
  tails.terms = std::move(terms);
  return grid;
}

// Runs in three stages: T - rho_0 and its derivatives at each lambda, the tail's two coefficients,
// then the sums for each reading. An empty derivatives span turns the derivatives off. Otherwise
// it takes one row per reading: n values by ln resistivity and, withDepths, n - 1 more by ln
// depth, so 5 columns for n = 3.
void GridKernel::Evaluate(const std::vector<double>& lambdas, const std::vector<int>& firstSample,
                          const std::vector<std::vector<double>>& weights, const Tails* tails,
                          const LayerValues& model, std::span<double> response,
                          std::span<double> derivatives, bool withDepths,
                          ArrayResponseAtElectrodes::Workspace& ws) {
  const std::span<const double> rho = model.resistivities, thickness = model.thicknesses,
                                depth = model.depths;
  const std::size_t n = rho.size();
  const bool wanted = !derivatives.empty();
  const std::size_t columns = !wanted ? 0 : withDepths ? 2 * n - 1 : n;
  const std::size_t samples = lambdas.size();
  ws.transforms.resize(n);
  ws.tanhs.resize(n);
  ws.sech2s.resize(n);
  ws.byThickness.resize(n);
  // Not cleared: the samples before sampleFrom may hold old values, but the dot products start at
  // or after it.
  ws.excess.resize(samples);
  // This one must be zeroed, because layers below the deepest one seen are not written.
  if (wanted) ws.kernelDerivatives.assign(samples * columns, 0.0);
  // Below the cut the pole-pole readings take the kernel's tail, rho_n - rho_0 + beta lambda;
  // the kernel is sampled from the cut, or from the first point a Wenner reading needs.
  std::size_t cut = 0, sampleFrom = 0;
  if (tails != nullptr && n > 1) {
    // The cut as a grid index: lowest = -130.4 and gridLow = -150 give -130 + 150 = 20. The clamp
    // must come before the cast, since a negative double cannot be converted to size_t.
    const double lowest = std::log(tails->tailCut / TailLength(rho, thickness)) / tails->step;
    cut = static_cast<std::size_t>(
        std::clamp(std::ceil(lowest) - tails->gridLow, 0.0, static_cast<double>(samples)));
    sampleFrom = std::min(cut, static_cast<std::size_t>(tails->firstWenner));
  }
  std::size_t seen = samples;  // grid points where more than the first layer is seen
  for (std::size_t g = sampleFrom; g < samples; ++g) {
    const double lambda = lambdas[g];
    // The layer count is tested first because a single layer has no thickness[0]. Such an earth
    // stops here at once, and its response is rho_0.
    if (n == 1 || lambda * thickness[0] >= hankel::kOpaque) {
      // The first layer alone is seen here and at every larger lambda.
      std::fill(ws.excess.begin() + static_cast<long>(g), ws.excess.end(), 0.0);
      seen = g;
      break;
    }
    std::size_t start = n - 1;  // the deepest layer seen, taken as a half-space
    // With tanh taken as 1 the recurrence below gives T_i = rho_i whatever lies deeper, so it can
    // start at the first opaque layer.
    for (std::size_t i = 1; i + 1 < n; ++i) {
      if (lambda * thickness[i] >= hankel::kOpaque) {
        start = i;
        break;
      }
    }
    double t = rho[start];
    ws.transforms[start] = t;
    for (std::size_t i = start; i-- > 0;) {
      // tanh and sech^2 from one exponential, which is cheaper than tanh and keeps sech^2
      // exact where tanh rounds to 1.
      const double e = std::exp(-2 * lambda * thickness[i]);
      const double inverse = 1 / (1 + e);
      const double th = (1 - e) * inverse;
      ws.tanhs[i] = th;
      ws.sech2s[i] = 4 * e * inverse * inverse;
      // One layer up: rho_i = 100, t = 10 and th = 0.5 give 100 x (10 + 50) / (100 + 5) = 57.1.
      t = rho[i] * (t + rho[i] * th) / (rho[i] + t * th);
      ws.transforms[i] = t;
    }
    ws.excess[g] = t - rho[0];
    if (!wanted) continue;
    // The chain from the surface down: chain = d T_0 / d T_i. Stored by value, then by sample.
    double* const column = &ws.kernelDerivatives[g];
    // The samples of one value lie side by side, so that Dot can run straight along them.
    auto row = [column, samples](std::size_t c) -> double& { return column[c * samples]; };
    double chain = 1;
    for (std::size_t i = 0; i < start; ++i) {
      const double th = ws.tanhs[i], below = ws.transforms[i + 1], r = rho[i];
      const double d = r + below * th;
      const double d2 = d * d;
      const double sech2 = ws.sech2s[i];
      // The last factor r turns the derivative by rho_i into one by ln rho_i.
      row(i) = chain * th * (below * below + r * r + 2 * r * below * th) / d2 * r;
      ws.byThickness[i] = chain * r * (r * r - below * below) / d2 * lambda * sech2;
      // Updated last: the lines above need d T_0 / d T_i, and this step makes it d T_0 / d
      // T_(i+1).
      chain *= r * r * sech2 / d2;
    }
    row(start) = chain * rho[start];
    // The buffer is reused from lambda to lambda, so unseen layers would otherwise keep values of
    // an earlier one.
    for (std::size_t i = start; i + 1 < n; ++i) ws.byThickness[i] = 0;
    row(0) -= rho[0];  // of T - rho_0
    if (!withDepths) continue;
    // thickness_i = depth_i - depth_(i-1): d / d depth_i = d / d thickness_i - d / d
    // thickness_(i+1).
    for (std::size_t i = 0; i + 1 < n; ++i) {
      // The last interface has only the half-space beneath it, hence no next thickness. The factor
      // depth[i] makes the derivative one by ln depth.
      const double next = i + 2 < n ? ws.byThickness[i + 1] : 0.0;
      row(n + i) = (ws.byThickness[i] - next) * depth[i];
    }
  }
  // The tail's values: F0 = rho_n - rho_0 and beta = sum h_i (rho_i - rho_n^2 / rho_i), and
  // their derivatives by the logarithms of the values.
  double f0 = 0, beta = 0;
  std::vector<double>& dF0 = ws.tailF0;
  std::vector<double>& dBeta = ws.tailBeta;
  const bool anyTail = tails != nullptr && n > 1;
  if (anyTail) {
    const double last = rho[n - 1], last2 = last * last;
    f0 = last - rho[0];
    // Resistivities 100, 10 and thickness 5 give f0 = -90 and beta = 5 x (100 - 100 / 100) = 495.
    // The recurrence agrees: with tanh near 5 lambda, T is 10 + 495 lambda to first order.
    for (std::size_t i = 0; i + 1 < n; ++i) beta += thickness[i] * (rho[i] - last2 / rho[i]);
    if (wanted) {
      dF0.assign(columns, 0.0);
      dBeta.assign(columns, 0.0);
      dF0[0] -= rho[0];
      dF0[n - 1] += last;
      double inverse = 0;
      for (std::size_t i = 0; i + 1 < n; ++i) {
        dBeta[i] = thickness[i] * (rho[i] + last2 / rho[i]);
        inverse += thickness[i] / rho[i];
      }
      // rho_n enters beta squared, so its logarithmic derivative is twice that part of the sum.
      dBeta[n - 1] = -2 * last2 * inverse;
      if (withDepths) {
        // thickness_i = depth_i - depth_(i-1): d beta / d depth_j = c_j - c_(j+1).
        for (std::size_t j = 0; j + 1 < n; ++j) {
          const double c = rho[j] - last2 / rho[j];
          const double next = j + 2 < n ? rho[j + 1] - last2 / rho[j + 1] : 0.0;
          dBeta[n + j] = (c - next) * depth[j];
        }
      }
    }
  }
  for (std::size_t i = 0; i < weights.size(); ++i) {
    const std::size_t first = static_cast<std::size_t>(firstSample[i]);
    const std::vector<double>& w = weights[i];
    const bool tail = anyTail && !tails->terms[i].empty();
    // Where this reading's dot products begin: its first weight, or the cut.
    const std::size_t from = tail ? std::max(first, cut) : first;
    const std::size_t skip = from - first;
    // From seen on, the excess and its derivatives are zero and need no products. The lengths are
    // unsigned, so end and from are compared before they are subtracted.
    const std::size_t end = std::min(first + w.size(), seen);
    const std::size_t length = end > from ? end - from : 0;
    double sum0 = 0, sum1 = 0;  // the tail's weights, and times lambda
    if (tail) {
      // ln lambda where the dot product begins. The tail must end at this same point, or weights
      // would be counted twice or dropped.
      const double x = static_cast<double>(tails->gridLow + static_cast<int>(from)) * tails->step;
      for (const Term& t : tails->terms[i]) {
        const double lnR = std::log(t.distance);
        sum0 += t.coefficient * tails->polePole->TailSum(x + lnR);
        sum1 += t.coefficient * tails->polePole->TailMoment(x + lnR) / t.distance;
      }
    }
    response[i] = rho[0] + Dot(w.data() + skip, &ws.excess[from], length);
    if (tail) response[i] += f0 * sum0 + beta * sum1;
    if (!wanted) continue;
    double* out = &derivatives[i * columns];
    for (std::size_t c = 0; c < columns; ++c) {
      out[c] = Dot(w.data() + skip, &ws.kernelDerivatives[c * samples + from], length);
      if (tail) out[c] += dF0[c] * sum0 + dBeta[c] * sum1;
    }
    // The response adds rho_0 to the weighted excess, and the derivative of that rho_0 by its own
    // logarithm is rho_0.
    out[0] += rho[0];
  }
}

}  // namespace keltra::detail

namespace keltra {

namespace {

// The fits' tail begins where lambda times the tail's length is 1e-4: the kernel's second-order
// term is then within about 1e-8 of rho_n there, and the weights that meet it smaller.
constexpr double kGridTailCut = 1e-4;

// An earth as the grid takes it: its thicknesses, and the depths as their running sums.
struct EarthValues {
  std::vector<double> depths;
  detail::LayerValues values;

  explicit EarthValues(const Earth& earth) {
    detail::CheckLayerCounts(earth.resistivities.size(), earth.thicknesses.size());
    double above = 0;
    // Thicknesses 2, 3 give depths 2, 5. The vector must be complete before values is set from it.
    for (double h : earth.thicknesses) depths.push_back(above += h);
    values = {earth.resistivities, earth.thicknesses, depths};
  }
};

}  // namespace

ArrayResponseAtElectrodes::ArrayResponseAtElectrodes(std::span<const Electrodes> readings) {
  // Filled while the grid is laid and stored afterwards; Evaluate only reads it.
  auto tails = std::make_shared<detail::Tails>();
  detail::Grid grid = detail::GridKernel::ForElectrodes(
      readings, hankel::StepOf(hankel::kGridDesign), hankel::GridWeights(hankel::Kernel::kPolePole),
      &hankel::GridWeights(hankel::Kernel::kWenner), kGridTailCut, *tails);
  tails_ = std::move(tails);
  lambdas_ = std::move(grid.lambdas);
  firstSample_ = std::move(grid.firstSample);
  weights_ = std::move(grid.weights);
}

void ArrayResponseAtElectrodes::Response(const Earth& earth, std::span<double> response) const {
  Workspace workspace;
  Response(earth, response, workspace);
}

// Passing the same workspace again reuses its buffers. Evaluate writes to them, so calls that run
// at the same time need one each.
void ArrayResponseAtElectrodes::Response(const Earth& earth, std::span<double> response,
                                         Workspace& workspace) const {
  const EarthValues values(earth);
  detail::GridKernel::Evaluate(*this, values.values, response, {}, false, workspace);
}

void ArrayResponseAtElectrodes::ResponseAndDerivatives(const Earth& earth,
                                                       std::span<double> response,
                                                       std::span<double> derivatives,
                                                       bool withDepths) const {
  Workspace workspace;
  ResponseAndDerivatives(earth, response, derivatives, withDepths, workspace);
}

void ArrayResponseAtElectrodes::ResponseAndDerivatives(const Earth& earth,
                                                       std::span<double> response,
                                                       std::span<double> derivatives,
                                                       bool withDepths,
                                                       Workspace& workspace) const {
  const EarthValues values(earth);
  detail::GridKernel::Evaluate(*this, values.values, response, derivatives, withDepths, workspace);
}

WennerResponseAtSpacings::WennerResponseAtSpacings(std::span<const double> spacings) {
  detail::Grid grid = detail::GridKernel::ForSpacings(spacings);
  lambdas_ = std::move(grid.lambdas);
  firstSample_ = std::move(grid.firstSample);
  weights_ = std::move(grid.weights);
}

void WennerResponseAtSpacings::Response(const Earth& earth, std::span<double> response) const {
  CheckEarth(earth);
  CheckSameLength("spacings", size(), "response", response.size());
  const EarthValues values(earth);
  ArrayResponseAtElectrodes::Workspace workspace;
  // Without tails the cut stays at 0, so each spacing uses its whole range of weights.
  detail::GridKernel::Evaluate(lambdas_, firstSample_, weights_, nullptr, values.values, response,
                               {}, false, workspace);
}

void WennerResponseAtSpacings::ResponseAndDerivatives(const Earth& earth,
                                                      std::span<double> response,
                                                      std::span<double> derivatives) const {
  CheckEarth(earth);
  CheckSameLength("spacings", size(), "response", response.size());
  // For 10 spacings and 3 layers, derivatives must hold 10 x 5 = 50 values, one row of 5 per
  // spacing.
  CheckSameLength("spacings times the 2n - 1 values", size() * (2 * earth.layers() - 1),
                  "derivatives", derivatives.size());
  const EarthValues values(earth);
  ArrayResponseAtElectrodes::Workspace workspace;
  detail::GridKernel::Evaluate(lambdas_, firstSample_, weights_, nullptr, values.values, response,
                               derivatives, true, workspace);
}

}  // namespace keltra
