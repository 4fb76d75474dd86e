#include "few_layer_starts.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "keltra/array_response.h"

namespace keltra::detail {

namespace {

// The log resistivities of the halves of a layer split in two, either side of the layer's.
constexpr double kSplitContrast = 0.3;

// The smooth model's layers as spans of log depth with their log resistivities; the first
// and the last get the thickness of their neighbours in log depth.
struct LogLayer {
  double top, bottom, logRho;
  double width() const { return bottom - top; }
};

std::vector<LogLayer> LogLayers(const DepthModel& smooth) {
  std::vector<LogLayer> layers;
  const std::size_t k = smooth.resistivities.size();
  std::vector<double> bounds;
  for (double d : smooth.depths) bounds.push_back(std::log(d));
  if (bounds.empty()) bounds.push_back(0);
  const double firstStep = bounds.size() > 1 ? bounds[1] - bounds[0] : std::log(2.0);
  const double lastStep =
      bounds.size() > 1 ? bounds[bounds.size() - 1] - bounds[bounds.size() - 2] : firstStep;
  bounds.insert(bounds.begin(), bounds.front() - firstStep);
  bounds.push_back(bounds.back() + lastStep);
  for (std::size_t i = 0; i < k; ++i)
    layers.push_back({bounds[i], bounds[i + 1], std::log(smooth.resistivities[i])});
  return layers;
}

// A start of n layers from segments of the smooth model's log layers: each segment's mean log
// resistivity (by log thickness) and its bottom as the interface.
Parameters StartOf(const std::vector<LogLayer>& segments, std::size_t n) {
  Parameters p(2 * n - 1);
  for (std::size_t i = 0; i < n; ++i) p[i] = segments[i].logRho;
  for (std::size_t i = 0; i + 1 < n; ++i) p[n + i] = segments[i].bottom;
  return p;
}

LogLayer Merged(const LogLayer& a, const LogLayer& b) {
  const double wa = std::max(a.width(), 1e-9), wb = std::max(b.width(), 1e-9);
  return {a.top, b.bottom, (wa * a.logRho + wb * b.logRho) / (wa + wb)};
}

// Merges neighbours until n are left: always the pair that costs least, by Ward's criterion (the
// growth of the spread of log resistivity, weighted by log thickness) or by the plain difference.
std::vector<LogLayer> MergeDown(std::vector<LogLayer> layers, std::size_t n, bool weighted) {
  while (layers.size() > n) {
    std::size_t best = 0;
    double bestCost = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < layers.size(); ++i) {
      const double diff = layers[i].logRho - layers[i + 1].logRho;
      const double wa = layers[i].width(), wb = layers[i + 1].width();
      const double cost = weighted ? wa * wb / (wa + wb) * diff * diff : std::abs(diff);
      if (cost < bestCost) bestCost = cost, best = i;
    }
    layers[best] = Merged(layers[best], layers[best + 1]);
    layers.erase(layers.begin() + static_cast<long>(best) + 1);
  }
  return layers;
}

// n segments of equal log thickness over the smooth model, each with its mean log resistivity.
std::vector<LogLayer> EqualSegments(const std::vector<LogLayer>& layers, std::size_t n) {
  const double top = layers.front().top, bottom = layers.back().bottom;
  std::vector<LogLayer> segments;
  for (std::size_t s = 0; s < n; ++s) {
    const double a = top + (bottom - top) * static_cast<double>(s) / static_cast<double>(n);
    const double b = top + (bottom - top) * static_cast<double>(s + 1) / static_cast<double>(n);
    double sum = 0, weight = 0;
    for (const LogLayer& l : layers) {
      const double overlap = std::min(b, l.bottom) - std::max(a, l.top);
      if (overlap > 0) sum += overlap * l.logRho, weight += overlap;
    }
    segments.push_back({a, b, weight > 0 ? sum / weight : layers.back().logRho});
  }
  return segments;
}

}  // namespace

CountFit FitCount(const BoundedFitter& fitter, const DepthModel& smooth, const CountFit* fewer) {
  const std::size_t n = fitter.layers();
  const std::size_t none = 2 * n - 1;
  const std::vector<LogLayer> layers = LogLayers(smooth);
  std::vector<Parameters> starts;
  if (layers.size() >= n) {
    starts.push_back(StartOf(MergeDown(layers, n, true), n));
    starts.push_back(StartOf(MergeDown(layers, n, false), n));
  }
  starts.push_back(StartOf(EqualSegments(layers, n), n));
  if (fewer != nullptr) {
    // A layer of the fewer's split at its middle in log depth, the halves a little apart in
    // resistivity so that the fit can tell them apart.
    const std::size_t m = n - 1;
    const Parameters& q = fewer->best;
    for (std::size_t split = 0; split < m; ++split) {
      std::vector<LogLayer> segments;
      for (std::size_t i = 0; i < m; ++i) {
        const double top = i == 0 ? q[m] - std::log(4.0) : q[m + i - 1];
        const double bottom = i + 1 < m ? q[m + i] : q[m + m - 2] + std::log(4.0);
        if (i != split) {
          segments.push_back({top, bottom, q[i]});
          continue;
        }
        const double middle = 0.5 * (top + bottom);
        segments.push_back({top, middle, q[i] - kSplitContrast});
        segments.push_back({middle, bottom, q[i] + kSplitContrast});
      }
      starts.push_back(StartOf(segments, n));
    }
  }
  // Every start a few steps, then the best of them to the end.
  CountFit result;
  for (Parameters& start : starts) {
    const double misfit = fitter.Fit(start, none, kTrialIterations);
    if (misfit < result.misfit) result.misfit = misfit, result.best = start;
  }
  result.misfit = fitter.Fit(result.best, none);
  return result;
}

DepthModel SmoothStartOf(std::span<const Reading> readings) {
  // Log resistivities summed by half-spread.
  std::map<double, std::pair<double, int>> bySpread;
  for (const Reading& r : readings) {
    auto& [sum, count] = bySpread[HalfSpread(r.electrodes)];
    sum += std::log(r.apparentResistivity);
    ++count;
  }
  DepthModel model;
  double previous = 0;
  for (const auto& [spread, sum] : bySpread) {
    const double depth = spread / 3;
    if (!model.resistivities.empty()) model.depths.push_back(std::sqrt(previous * depth));
    model.resistivities.push_back(std::exp(sum.first / sum.second));
    previous = depth;
  }
  return model;
}

}  // namespace keltra::detail
