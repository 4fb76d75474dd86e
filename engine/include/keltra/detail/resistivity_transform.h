#pragma once

#include <array>
#include <span>

namespace keltra {

// The numerical steps of the linear-filter forward model (KELSUB's Convolve,
// ResistivityTransform and RmsPercent, once its filter module). All arrays are numbered from 1
// (element 0 unused) and all arithmetic is single precision, each intermediate a float, so the
// results do not depend on how the compiler holds temporaries. Divisions by zero throw
// keltra::EngineError kDivisionByZero: floating point does not trap by itself, and the caller must
// learn of them. Spans too short for the counts passed throw std::out_of_range (a caller's fault).

/// output(j) = sum over k = 1..coefficientCount of input(j + k - 1) x coefficients(k), summed in
/// order of k, for j = 1..outputCount. `input` must hold outputCount + coefficientCount - 1 values.
void Convolve(std::span<const float> input, std::span<float> output, int outputCount,
              std::span<const float> coefficients, int coefficientCount);

/// The resistivity transform of a layered earth at each abscissa x(1..sampleCount), by the
/// recurrence from the bottom half-space up: layers 1..layerCount with thicknesses h (h of the last
/// layer unused) and resistivities rho. A layer whose depth-to-abscissa term -2h/x is below -10
/// hides everything beneath it at that abscissa. With one layer every T(b) is rho(1).
void ResistivityTransform(int layerCount, std::span<const float> abscissae,
                          std::span<const float> thicknesses, std::span<const float> layerRho,
                          std::span<float> transformValues, int sampleCount);

/// What the transform computes from the abscissae and the thicknesses alone: for each layer
/// boundary and abscissa, the exponent -2h/x and its exponential. It stays the same while only the
/// resistivities change (the resistivity iteration), which spares the exponentials, the most of
/// the transform's time. The cache holds the abscissae and thicknesses it was made from and is
/// used only when both are the same to the bit, so it can never be stale and the results are
/// those of the transform without it, to the bit.
struct TransformCache {
  static constexpr int kLayers = 45;  // the most layers it holds
  static constexpr int kLanes = 76;   // the most abscissae it holds, a multiple of 4
  bool valid = false;
  int layerCount = 0, sampleCount = 0;
  std::array<float, kLanes> abscissae{};
  std::array<float, kLayers> thicknesses{};
  // Per boundary c (layer c - 1 over layer c, c = 2..layerCount), lanes 0..: the exponent and its
  // exponential (0 where the exponent is below -10: the layer is hidden there).
  alignas(16) std::array<std::array<float, kLanes>, kLayers + 1> exponents{};
  alignas(16) std::array<std::array<float, kLanes>, kLayers + 1> exponentials{};
};

/// The same transform, taking the exponentials from `cache` when it was made from the same
/// abscissae and thicknesses, else computing them into it. Curves of more layers or abscissae than
/// the cache holds are computed without it.
void ResistivityTransform(int layerCount, std::span<const float> abscissae,
                          std::span<const float> thicknesses, std::span<const float> layerRho,
                          std::span<float> transformValues, int sampleCount, TransformCache& cache);

/// 100 x sqrt((1/n) x sum over i = 1..n of ((observed(i) - calculated(i)) / observed(i))^2): the
/// RMS misfit in percent, relative to the observed values. An observed value of 0, or n = 0,
/// throws EngineError kDivisionByZero.
float RmsPercent(std::span<const float> observed, std::span<const float> calculated, int n);

}  // namespace keltra
