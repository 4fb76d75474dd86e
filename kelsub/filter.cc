#include "kelsub/filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "platform/error.h"

namespace kelsub {

namespace {

// Elements 1..count must exist.
void RequireRoom(std::span<const float> array, int count, const char* what) {
  if (count > 0 && static_cast<std::size_t>(count) >= array.size()) throw std::out_of_range(what);
}

[[noreturn]] void DivisionByZero(const char* where) {
  throw platform::MachineError(platform::errc::kDivisionByZero, where);
}

}  // namespace

void Convolve(std::span<const float> input, std::span<float> output, int outputCount,
              std::span<const float> coefficients, int coefficientCount) {
  if (outputCount <= 0) return;
  RequireRoom(coefficients, coefficientCount, "Convolve coefficients");
  RequireRoom(output, outputCount, "Convolve output");
  RequireRoom(input, outputCount + coefficientCount - 1, "Convolve input");
  for (int j = 1; j <= outputCount; ++j) {
    float sum = 0.0f;
    for (int k = 1; k <= coefficientCount; ++k) sum += input[j + k - 1] * coefficients[k];
    output[j] = sum;
  }
}

void ResistivityTransform(int layerCount, std::span<const float> abscissae,
                          std::span<const float> thicknesses, std::span<const float> layerRho,
                          std::span<float> transformValues, int sampleCount) {
  if (sampleCount <= 0) return;
  RequireRoom(abscissae, sampleCount, "ResistivityTransform abscissae");
  RequireRoom(transformValues, sampleCount, "ResistivityTransform values");
  RequireRoom(layerRho, layerCount < 1 ? 1 : layerCount, "ResistivityTransform resistivities");
  RequireRoom(thicknesses, layerCount - 1, "ResistivityTransform thicknesses");
  // The abscissae are independent of one another, so the recurrence runs layer by layer over a
  // block of them, in three sweeps: the exponents, the exponentials, then the new w. Each
  // abscissa sees the same operations in the same order as one by one, but the sweeps without a
  // call in them run several abscissae at once. transformValues holds w until the last step.
  constexpr int kBlock = 80;
  std::array<float, kBlock> u, e, g;
  for (int first = 1; first <= sampleCount; first += kBlock) {
    const int count = std::min(sampleCount - first + 1, kBlock);
    float* w = &transformValues[static_cast<std::size_t>(first)];
    for (int j = 0; j < count; ++j) {
      const float x = abscissae[static_cast<std::size_t>(first + j)];
      if (x == 0.0f) DivisionByZero("ResistivityTransform abscissa");
      u[j] = -2.0f / x;
      w[j] = 1.0f;  // the normalised transform of the bottom half-space
    }
    for (int c = layerCount; c >= 2; --c) {
      const float below = layerRho[c];
      const float above = layerRho[c - 1];
      const float h = thicknesses[c - 1];
      for (int j = 0; j < count; ++j) e[j] = h * u[j];
      // Layer c lies too deep to be seen where e < -10; its exponential is not needed there.
      for (int j = 0; j < count; ++j) g[j] = e[j] < -10.0f ? 0.0f : std::exp(e[j]);
      bool zeroDivisor = false;
      for (int j = 0; j < count; ++j) {
        const float t = w[j] * below;  // the transform at the top of layer c
        const float sum = above + t;
        const float f = (above - t) * g[j] / sum;
        const float onePlusF = 1.0f + f;
        const float next = (1.0f - f) / onePlusF;
        const bool hidden = e[j] < -10.0f;
        zeroDivisor |= (!hidden) & ((sum == 0.0f) | (onePlusF == 0.0f));
        w[j] = hidden ? 1.0f : next;
      }
      if (zeroDivisor) DivisionByZero("ResistivityTransform");
    }
    for (int j = 0; j < count; ++j) w[j] = layerRho[1] * w[j];
  }
}

float RmsPercent(std::span<const float> observed, std::span<const float> calculated, int n) {
  if (n == 0) DivisionByZero("RmsPercent count");
  RequireRoom(observed, n, "RmsPercent observed");
  RequireRoom(calculated, n, "RmsPercent calculated");
  float sum = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if (observed[i] == 0.0f) DivisionByZero("RmsPercent observed value");
    const float q = (observed[i] - calculated[i]) / observed[i];
    sum += q * q;
  }
  const float mean = (1.0f / static_cast<float>(n)) * sum;
  return 100.0f * std::sqrt(mean);
}

}  // namespace kelsub
