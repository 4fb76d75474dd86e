#include "keltra/detail/resistivity_transform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__) && !defined(KELTRA_SCALAR_TRANSFORM)
#include <emmintrin.h>
#endif

#include "checks.h"
#include "keltra/engine_error.h"

namespace keltra {

namespace {

// Elements 1..count must exist.
void RequireRoom(std::span<const float> array, int count, const char* what) {
  if (count > 0 && static_cast<std::size_t>(count) >= array.size()) throw std::out_of_range(what);
}

[[noreturn]] void DivisionByZero(const char* what) { keltra::ThrowDivisionByZero(what); }

constexpr float kHidden = -10.0f;  // e below this: the layer is too deep to be seen
constexpr float kHiddenLane = kHidden - 1.0f;
constexpr int kBlock = 80;  // abscissae per block; a multiple of 4

// Lanes swept for `count` abscissae: rounded up to whole groups of four.
int LanesFor(int count) { return (count + 3) / 4 * 4; }

// The exponents -2h/x and exponentials of one layer boundary over `count` abscissae, their
// reciprocal factors -2/x in u. Lanes from count to the next multiple of 4 stay hidden, so they
// never raise a division by zero.
void Exponentials(float h, const float* u, int count, float* e, float* g) {
  for (int j = 0; j < count; ++j) e[j] = h * u[j];
  // Layer c lies too deep to be seen where e < -10; its exponential is not needed there.
  for (int j = 0; j < count; ++j) g[j] = e[j] < kHidden ? 0.0f : std::exp(e[j]);
  for (int j = count; j < LanesFor(count); ++j) e[j] = kHiddenLane, g[j] = 0.0f;
}

// One layer up over `lanes` abscissae: w becomes the normalised transform at the top of the layer
// above, from the transform t = w x rho(c) at the top of layer c:
//   f = (rho(c-1) - t) x exp(e) / (rho(c-1) + t), w = (1 - f) / (1 + f), or 1 where hidden.
// Returns whether a divisor was 0 at a lane that is not hidden.
bool NextTransform(float* w, const float* e, const float* g, int lanes, float above, float below) {
#if defined(__SSE2__) && !defined(KELTRA_SCALAR_TRANSFORM)
  const __m128 vAbove = _mm_set1_ps(above), vBelow = _mm_set1_ps(below);
  const __m128 one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps(), hiddenBelow = _mm_set1_ps(kHidden);
  __m128 bad = zero;
  for (int j = 0; j < lanes; j += 4) {
    const __m128 t = _mm_mul_ps(_mm_load_ps(&w[j]), vBelow);
    const __m128 sum = _mm_add_ps(vAbove, t);
    const __m128 f = _mm_div_ps(_mm_mul_ps(_mm_sub_ps(vAbove, t), _mm_load_ps(&g[j])), sum);
    const __m128 onePlusF = _mm_add_ps(one, f);
    const __m128 next = _mm_div_ps(_mm_sub_ps(one, f), onePlusF);
    const __m128 hidden = _mm_cmplt_ps(_mm_load_ps(&e[j]), hiddenBelow);
    const __m128 zeroDivisor = _mm_or_ps(_mm_cmpeq_ps(sum, zero), _mm_cmpeq_ps(onePlusF, zero));
    bad = _mm_or_ps(bad, _mm_andnot_ps(hidden, zeroDivisor));
    _mm_store_ps(&w[j], _mm_or_ps(_mm_and_ps(hidden, one), _mm_andnot_ps(hidden, next)));
  }
  return _mm_movemask_ps(bad) != 0;
#else
  bool bad = false;
  for (int j = 0; j < lanes; ++j) {
    if (e[j] < kHidden) {
      w[j] = 1.0f;
      continue;
    }
    const float t = w[j] * below;
    const float sum = above + t;
    const float f = (above - t) * g[j] / sum;
    const float onePlusF = 1.0f + f;
    bad |= sum == 0.0f || onePlusF == 0.0f;
    w[j] = (1.0f - f) / onePlusF;
  }
  return bad;
#endif
}

// The reciprocal factors -2/x of `count` abscissae from `first`.
void Reciprocals(std::span<const float> abscissae, int first, int count, float* u) {
  for (int j = 0; j < count; ++j) {
    const float x = abscissae[static_cast<std::size_t>(first + j)];
    if (x == 0.0f) DivisionByZero("an abscissa of the transform");
    u[j] = -2.0f / x;
  }
}

// The recurrence from the bottom half-space (w = 1) up, over abscissae first..first + count - 1,
// with the exponentials of boundary c at exponents(c), exponentials(c).
template <typename Exponents, typename Exps>
void Recurrence(int layerCount, std::span<const float> layerRho, std::span<float> transformValues,
                int first, int count, Exponents&& exponents, Exps&& exponentials) {
  alignas(16) std::array<float, kBlock> w;
  w.fill(1.0f);
  const int lanes = LanesFor(count);
  for (int c = layerCount; c >= 2; --c) {
    if (NextTransform(w.data(), exponents(c), exponentials(c), lanes, layerRho[c - 1], layerRho[c]))
      DivisionByZero("a divisor of the transform");
  }
  for (int j = 0; j < count; ++j)
    transformValues[static_cast<std::size_t>(first + j)] = layerRho[1] * w[j];
}

void CheckRoom(int layerCount, std::span<const float> abscissae, std::span<const float> thicknesses,
               std::span<const float> layerRho, std::span<float> transformValues, int sampleCount) {
  RequireRoom(abscissae, sampleCount, "ResistivityTransform abscissae");
  RequireRoom(transformValues, sampleCount, "ResistivityTransform values");
  RequireRoom(layerRho, layerCount < 1 ? 1 : layerCount, "ResistivityTransform resistivities");
  RequireRoom(thicknesses, layerCount - 1, "ResistivityTransform thicknesses");
}

bool SameBits(const float* a, const float* b, int count) {
  return count <= 0 || std::memcmp(a, b, static_cast<std::size_t>(count) * sizeof(float)) == 0;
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
  CheckRoom(layerCount, abscissae, thicknesses, layerRho, transformValues, sampleCount);
  // The abscissae are independent of one another, so the recurrence runs layer by layer over a
  // block of them: first the exponents and exponentials, then the new w. Each abscissa sees the
  // same operations in the same order as one by one (so the results are the same to the bit),
  // but the sweeps without a call in them run four abscissae at once.
  for (int first = 1; first <= sampleCount; first += kBlock) {
    const int count = std::min(sampleCount - first + 1, kBlock);
    alignas(16) std::array<float, kBlock> u, e, g;
    Reciprocals(abscissae, first, count, u.data());
    int boundary = 0;  // the boundary whose exponentials e and g hold
    auto compute = [&](int c) {
      if (boundary != c) Exponentials(thicknesses[c - 1], u.data(), count, e.data(), g.data());
      boundary = c;
    };
    Recurrence(
        layerCount, layerRho, transformValues, first, count,
        [&](int c) {
          compute(c);
          return e.data();
        },
        [&](int c) {
          compute(c);
          return g.data();
        });
  }
}

void ResistivityTransform(int layerCount, std::span<const float> abscissae,
                          std::span<const float> thicknesses, std::span<const float> layerRho,
                          std::span<float> transformValues, int sampleCount,
                          TransformCache& cache) {
  if (sampleCount > TransformCache::kLanes || layerCount > TransformCache::kLayers) {
    ResistivityTransform(layerCount, abscissae, thicknesses, layerRho, transformValues,
                         sampleCount);
    return;
  }
  if (sampleCount <= 0) return;
  CheckRoom(layerCount, abscissae, thicknesses, layerRho, transformValues, sampleCount);
  const bool same = cache.valid && cache.sampleCount == sampleCount &&
                    cache.layerCount == layerCount &&
                    SameBits(cache.abscissae.data(), &abscissae[1], sampleCount) &&
                    SameBits(cache.thicknesses.data(), &thicknesses[1], layerCount - 1);
  if (!same) {
    cache.valid = false;  // until it is complete: a division by zero may leave it half made
    alignas(16) std::array<float, TransformCache::kLanes> u;
    Reciprocals(abscissae, 1, sampleCount, u.data());
    for (int c = layerCount; c >= 2; --c)
      Exponentials(thicknesses[c - 1], u.data(), sampleCount,
                   cache.exponents[static_cast<std::size_t>(c)].data(),
                   cache.exponentials[static_cast<std::size_t>(c)].data());
    std::copy_n(&abscissae[1], sampleCount, cache.abscissae.begin());
    if (layerCount > 1) std::copy_n(&thicknesses[1], layerCount - 1, cache.thicknesses.begin());
    cache.sampleCount = sampleCount;
    cache.layerCount = layerCount;
    cache.valid = true;
  }
  Recurrence(
      layerCount, layerRho, transformValues, 1, sampleCount,
      [&](int c) { return cache.exponents[static_cast<std::size_t>(c)].data(); },
      [&](int c) { return cache.exponentials[static_cast<std::size_t>(c)].data(); });
}

float RmsPercent(std::span<const float> observed, std::span<const float> calculated, int n) {
  if (n == 0) DivisionByZero("no points to compare");
  RequireRoom(observed, n, "RmsPercent observed");
  RequireRoom(calculated, n, "RmsPercent calculated");
  float sum = 0.0f;
  for (int i = 1; i <= n; ++i) {
    if (observed[i] == 0.0f) DivisionByZero("an observed value");
    const float q = (observed[i] - calculated[i]) / observed[i];
    sum += q * q;
  }
  const float mean = (1.0f / static_cast<float>(n)) * sum;
  return 100.0f * std::sqrt(mean);
}

}  // namespace keltra
