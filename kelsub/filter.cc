#include "kelsub/filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

constexpr float kHidden = -10.0f;  // e below this: the layer is too deep to be seen
constexpr int kBlock = 80;         // abscissae per block; a multiple of 4

// The recurrence's state for a block of abscissae. Lanes past the block's count stay hidden, so
// they never raise a division by zero.
struct Block {
  alignas(16) std::array<float, kBlock> u{};
  alignas(16) std::array<float, kBlock> e = Filled(kHidden - 1.0f);
  alignas(16) std::array<float, kBlock> g{};
  alignas(16) std::array<float, kBlock> w = Filled(1.0f);  // the bottom half-space: 1

  static std::array<float, kBlock> Filled(float value) {
    std::array<float, kBlock> a;
    a.fill(value);
    return a;
  }
};

// One layer up: w becomes the normalised transform at the top of the layer above, from the
// transform t = w x rho(c) at the top of layer c:
//   f = (rho(c-1) - t) x exp(e) / (rho(c-1) + t), w = (1 - f) / (1 + f), or 1 where hidden.
// Returns whether a divisor was 0 at a lane that is not hidden.
bool NextTransform(Block& block, float above, float below) {
#if defined(__SSE2__)
  const __m128 vAbove = _mm_set1_ps(above), vBelow = _mm_set1_ps(below);
  const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps(), hiddenBelow = _mm_set1_ps(kHidden);
  __m128 bad = zero;
  for (int j = 0; j < kBlock; j += 4) {
    const __m128 t = _mm_mul_ps(_mm_load_ps(&block.w[j]), vBelow);
    const __m128 sum = _mm_add_ps(vAbove, t);
    const __m128 f = _mm_div_ps(_mm_mul_ps(_mm_sub_ps(vAbove, t), _mm_load_ps(&block.g[j])), sum);
    const __m128 onePlusF = _mm_add_ps(one, f);
    const __m128 next = _mm_div_ps(_mm_sub_ps(one, f), onePlusF);
    const __m128 hidden = _mm_cmplt_ps(_mm_load_ps(&block.e[j]), hiddenBelow);
    const __m128 zeroDivisor = _mm_or_ps(_mm_cmpeq_ps(sum, zero), _mm_cmpeq_ps(onePlusF, zero));
    bad = _mm_or_ps(bad, _mm_andnot_ps(hidden, zeroDivisor));
    _mm_store_ps(&block.w[j], _mm_or_ps(_mm_and_ps(hidden, one), _mm_andnot_ps(hidden, next)));
  }
  return _mm_movemask_ps(bad) != 0;
#else
  bool bad = false;
  for (int j = 0; j < kBlock; ++j) {
    if (block.e[j] < kHidden) {
      block.w[j] = 1.0f;
      continue;
    }
    const float t = block.w[j] * below;
    const float sum = above + t;
    const float f = (above - t) * block.g[j] / sum;
    const float onePlusF = 1.0f + f;
    bad |= sum == 0.0f || onePlusF == 0.0f;
    block.w[j] = (1.0f - f) / onePlusF;
  }
  return bad;
#endif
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
  // abscissa sees the same operations in the same order as one by one (so the results are the
  // same to the bit), but the sweeps without a call in them run four abscissae at once.
  for (int first = 1; first <= sampleCount; first += kBlock) {
    const int count = std::min(sampleCount - first + 1, kBlock);
    Block block;
    for (int j = 0; j < count; ++j) {
      const float x = abscissae[static_cast<std::size_t>(first + j)];
      if (x == 0.0f) DivisionByZero("ResistivityTransform abscissa");
      block.u[j] = -2.0f / x;
    }
    for (int c = layerCount; c >= 2; --c) {
      const float h = thicknesses[c - 1];
      for (int j = 0; j < count; ++j) block.e[j] = h * block.u[j];
      // Layer c lies too deep to be seen where e < -10; its exponential is not needed there.
      for (int j = 0; j < count; ++j)
        block.g[j] = block.e[j] < kHidden ? 0.0f : std::exp(block.e[j]);
      if (NextTransform(block, layerRho[c - 1], layerRho[c])) DivisionByZero("ResistivityTransform");
    }
    for (int j = 0; j < count; ++j)
      transformValues[static_cast<std::size_t>(first + j)] = layerRho[1] * block.w[j];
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
