#include "kelsub/filter.h"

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
  for (int b = 1; b <= sampleCount; ++b) {
    if (abscissae[b] == 0.0f) DivisionByZero("ResistivityTransform abscissa");
    float w = 1.0f;  // the normalised transform of the bottom half-space
    const float u = -2.0f / abscissae[b];
    for (int c = layerCount; c >= 2; --c) {
      const float t = w * layerRho[c];  // the transform at the top of layer c
      const float e = thicknesses[c - 1] * u;
      if (e < -10.0f) {
        w = 1.0f;  // layer c lies too deep to be seen at this abscissa
        continue;
      }
      const float above = layerRho[c - 1];
      const float sum = above + t;
      if (sum == 0.0f) DivisionByZero("ResistivityTransform");
      const float f = (above - t) * std::exp(e) / sum;
      const float onePlusF = 1.0f + f;
      if (onePlusF == 0.0f) DivisionByZero("ResistivityTransform");
      w = (1.0f - f) / onePlusF;
    }
    transformValues[b] = layerRho[1] * w;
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
