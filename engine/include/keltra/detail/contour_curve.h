#pragma once

// The depths at which a layered model's resistivity passes each contour value. The staircase of
// layers becomes a curve through the middle of each layer at its resistivity and through each
// boundary at the geometric mean of the two layers; the curve is read linearly in logarithms of
// depth and resistivity.

#include <array>
#include <cstdint>
#include <span>

namespace keltra {

/// The curve holds 100 points, so models of at most 50 layers.
constexpr int kMaxCurvePoints = 100;
constexpr int kMaxCurveLayers = kMaxCurvePoints / 2;
/// The curve needs two real boundaries above the bottom layer to place its end points.
constexpr int kMinCurveLayers = 3;
/// The result table holds 100 crossings.
constexpr int kMaxFound = 100;
/// Contour values are held at positions 1..35.
constexpr int kMaxContourValues = 35;

/// The contour resistivities, in non-decreasing order, at positions 1..count.
struct ContourValues {
  std::array<float, kMaxContourValues + 1> values{};
  std::int16_t count = 0;
};

/// Points 1..pointCount of the resistivity-depth curve.
struct ResistivityCurve {
  std::array<float, kMaxCurvePoints + 1> depths{};
  std::array<float, kMaxCurvePoints + 1> resistivities{};
  std::int16_t pointCount = 0;
};

/// Crossings 1..count in the order found; `cutOff` when more than kMaxFound arose.
struct ContourDepths {
  std::array<float, kMaxFound + 1> depths{};
  std::array<float, kMaxFound + 1> values{};
  std::int16_t count = 0;
  bool cutOff = false;
};

/// Builds the curve of a model of `layerCount` layers; depths[i] is the bottom of layer i
/// (positions 1..layerCount; the bottom layer's depth is not used) and resistivities[i] its
/// resistivity. The last point lies half a logarithmic step below the last boundary. Takes
/// kMinCurveLayers..kMaxCurveLayers layers with positive values and depths increasing: the caller
/// refuses other models (UsableModel). Log10 of a value that is not positive throws EngineError
/// kNotPositive.
void BuildResistivityCurve(std::span<const float> depths, std::span<const float> resistivities,
                           int layerCount, ResistivityCurve& curve);

/// Why a model cannot be turned into a curve, or kUsable: kBadValues, a value that is not a
/// positive number or depths that do not increase; kDepthsOutOfRange, a boundary so far from the
/// next that the curve's ends leave the single-precision range.
enum class ModelProblem { kUsable, kTooFewLayers, kTooManyLayers, kBadValues, kDepthsOutOfRange };
ModelProblem UsableModel(std::span<const float> depths, std::span<const float> resistivities,
                         int layerCount);

/// Sweeps the curve's segments with one contour index carried from segment to segment: rising
/// segments take the values upwards, falling ones downwards (a curve that starts downwards from
/// the largest value); a flat segment finds nothing. A value equal to a curve point is found on
/// the segment that ends there. Stops at kMaxFound crossings and sets `cutOff`.
void FindContourDepths(const ResistivityCurve& curve, const ContourValues& contours,
                       ContourDepths& found);

}  // namespace keltra
