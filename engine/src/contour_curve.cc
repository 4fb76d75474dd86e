#include "keltra/detail/contour_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "keltra/detail/arithmetic.h"

namespace keltra {

namespace {

float PowerOfTen(float exponent) { return std::pow(10.0f, exponent); }

}  // namespace

ModelProblem UsableModel(std::span<const float> depths, std::span<const float> resistivities,
                         int layerCount) {
  if (layerCount < kMinCurveLayers) return ModelProblem::kTooFewLayers;
  if (layerCount > kMaxCurveLayers) return ModelProblem::kTooManyLayers;
  if (depths.size() <= static_cast<std::size_t>(layerCount) ||
      resistivities.size() <= static_cast<std::size_t>(layerCount))
    return ModelProblem::kTooManyLayers;
  // The bottom layer's depth is never used; every other depth must lie below the one above it.
  for (int i = 1; i <= layerCount; ++i) {
    float rho = resistivities[static_cast<std::size_t>(i)];
    if (!(rho > 0) || !std::isfinite(rho)) return ModelProblem::kBadValues;
    if (i == layerCount) break;
    float depth = depths[static_cast<std::size_t>(i)];
    if (!(depth > 0) || !std::isfinite(depth)) return ModelProblem::kBadValues;
    if (i > 1 && !(depth > depths[static_cast<std::size_t>(i - 1)]))
      return ModelProblem::kBadValues;
  }
  // The curve reaches half a logarithmic step above the first boundary and below the last: a
  // boundary so far from its neighbour that either end leaves the single-precision range (a first
  // depth of 1e-30 m) gives a curve whose logarithms fail.
  auto d = [&](int i) { return depths[static_cast<std::size_t>(i)]; };
  const float log1 = keltra::Log10(d(1));
  const float logLast = keltra::Log10(d(layerCount - 1));
  const float top = PowerOfTen(log1 - 0.5f * (keltra::Log10(d(2)) - log1));
  const float bottom = PowerOfTen(logLast + 0.5f * (logLast - keltra::Log10(d(layerCount - 2))));
  if (!std::isnormal(top) || !std::isnormal(bottom) || !std::isnormal(d(1)))
    return ModelProblem::kDepthsOutOfRange;
  return ModelProblem::kUsable;
}

void BuildResistivityCurve(std::span<const float> depths, std::span<const float> resistivities,
                           int layerCount, ResistivityCurve& curve) {
  curve.pointCount = 0;
  ModelProblem problem = UsableModel(depths, resistivities, layerCount);
  if (problem == ModelProblem::kTooFewLayers || problem == ModelProblem::kTooManyLayers)
    return;  // outside the curve's bounds: no points rather than a write past the arrays
  auto d = [&](int i) { return depths[static_cast<std::size_t>(i)]; };
  auto rho = [&](int i) { return resistivities[static_cast<std::size_t>(i)]; };
  auto& x = curve.depths;
  auto& y = curve.resistivities;
  const int m = layerCount;

  float log1 = keltra::Log10(d(1));
  x[1] = PowerOfTen(log1 - 0.5f * (keltra::Log10(d(2)) - log1));
  y[1] = rho(1);
  for (int c = 1; c <= m - 1; ++c) {
    x[static_cast<std::size_t>(2 * c)] = d(c);
    y[static_cast<std::size_t>(2 * c)] = keltra::GeometricMean(rho(c), rho(c + 1));
    y[static_cast<std::size_t>(2 * c + 1)] = rho(c + 1);
    // The last point's depth is set below: the bottom layer's depth is only a marker.
    if (c < m - 1) x[static_cast<std::size_t>(2 * c + 1)] = keltra::GeometricMean(d(c), d(c + 1));
  }
  curve.pointCount = static_cast<std::int16_t>(2 * m - 1);
  float logLast = keltra::Log10(d(m - 1));
  x[static_cast<std::size_t>(curve.pointCount)] =
      PowerOfTen(logLast + 0.5f * (logLast - keltra::Log10(d(m - 2))));
}

void FindContourDepths(const ResistivityCurve& curve, const ContourValues& contours,
                       ContourDepths& found) {
  found.count = 0;
  found.cutOff = false;
  const int n = std::min<int>(curve.pointCount, kMaxCurvePoints);
  const int k = std::min<int>(contours.count, kMaxContourValues);
  if (k < 1) return;
  auto X = [&](int i) { return curve.depths[static_cast<std::size_t>(i)]; };
  auto Y = [&](int i) { return curve.resistivities[static_cast<std::size_t>(i)]; };
  auto c = [&](int j) { return contours.values[static_cast<std::size_t>(j)]; };

  // Returns false once the table is full.
  auto record = [&](int i, int j, float slope) {
    if (found.count == kMaxFound) {
      found.cutOff = true;
      return false;
    }
    ++found.count;
    auto at = static_cast<std::size_t>(found.count);
    found.values[at] = c(j);
    found.depths[at] =
        PowerOfTen(keltra::Log10(X(i)) + (keltra::Log10(c(j)) - keltra::Log10(Y(i))) / slope);
    return true;
  };

  int j = 1;
  for (int i = 1; i < n; ++i) {
    float rise = keltra::Log10(Y(i + 1)) - keltra::Log10(Y(i));
    float run = keltra::Log10(X(i + 1)) - keltra::Log10(X(i));
    float slope;
    if (run != 0) {
      slope = rise / run;
    } else {
      // Two points at one depth: a vertical step, crossed at that depth (division by infinity).
      slope = rise > 0   ? std::numeric_limits<float>::infinity()
              : rise < 0 ? -std::numeric_limits<float>::infinity()
                         : 0.0f;
    }
    if (slope > 0) {
      for (;;) {
        if (c(j) > Y(i + 1)) break;  // above this segment: try it on the next one
        if (Y(i) < c(j) && c(j) <= Y(i + 1) && !record(i, j, slope)) return;
        if (++j > k) {
          j = k;
          break;
        }
      }
    } else {
      if (i == 1) j = k;  // a curve that starts downwards is swept from the largest value
      for (;;) {
        if (c(j) < Y(i + 1)) break;  // below this segment: try it on the next one
        if (Y(i + 1) <= c(j) && c(j) < Y(i) && !record(i, j, slope)) return;
        if (--j < 1) {
          j = 1;
          break;
        }
      }
    }
  }
}

}  // namespace keltra
