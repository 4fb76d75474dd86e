#include "keltra/depth_of_investigation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "keltra/engine_error.h"

namespace keltra {

double DoiAssumedError(double rmsPercent) {
  return std::max(kDoiAssumedError, std::isfinite(rmsPercent) ? rmsPercent / 100 : 0.0);
}

double DepthOfInvestigation(const SoundingForward& forward, const Earth& model,
                            std::span<const double> errors, double shallowest, double deepest) {
  const std::size_t readings = forward.readings();
  if (errors.size() != readings)
    throw EngineError(EngineFailure::kInvalidInput,
                      "the depth of investigation needs one error a reading");
  if (!(shallowest > 0) || !(deepest > shallowest) || !std::isfinite(deepest))
    throw EngineError(EngineFailure::kInvalidInput,
                      "the depth of investigation needs a span of depths");
  CheckEarth(model, "model");
  const std::vector<double> depths = model.depths();

  // The thin layers' interfaces: equal steps of log depth, with the model's own among them, so
  // that the split model is the model.
  std::vector<double> interfaces;
  const double ratio = std::log(deepest / shallowest) / kDoiThinLayers;
  for (int k = 0; k <= kDoiThinLayers; ++k) interfaces.push_back(shallowest * std::exp(ratio * k));
  for (double d : depths)
    if (d > shallowest * 1.0001 && d < deepest / 1.0001) interfaces.push_back(d);
  std::sort(interfaces.begin(), interfaces.end());
  interfaces.erase(std::unique(interfaces.begin(), interfaces.end(),
                               [](double a, double b) { return b < a * 1.0001; }),
                   interfaces.end());
  auto resistivityAt = [&](double depth) {
    std::size_t i = 0;
    while (i < depths.size() && depth > depths[i]) ++i;
    return model.resistivities[i];
  };
  std::vector<double> thinResistivities;
  double above = 0;
  for (double d : interfaces) {
    // The middle of the thin layer in log depth (in depth for the first, from the surface).
    thinResistivities.push_back(resistivityAt(above > 0 ? std::sqrt(above * d) : d / 2));
    above = d;
  }
  thinResistivities.push_back(resistivityAt(interfaces.back() * 1.01));
  const Earth thin = Earth::FromDepths(thinResistivities, interfaces);

  const std::size_t layers = thin.resistivities.size(), columns = 2 * layers - 1;
  std::vector<double> logResponse(readings), jacobian(readings * columns);
  forward.LogResponse(thin, logResponse, jacobian);

  // The misfit's change for the earth below each interface, from the deepest up.
  const double change = std::log(kDoiFactor);
  std::vector<double> below(readings, 0.0), seen(interfaces.size());
  for (std::size_t k = interfaces.size(); k-- > 0;) {
    double sum = 0;
    for (std::size_t i = 0; i < readings; ++i) {
      below[i] += jacobian[i * columns + k + 1];
      const double v = change * below[i] / errors[i];
      sum += v * v;
    }
    seen[k] = std::sqrt(sum / static_cast<double>(readings));
  }
  if (!(seen.front() >= kDoiThreshold)) return interfaces.front();
  if (seen.back() >= kDoiThreshold) return interfaces.back();
  std::size_t k = interfaces.size() - 1;
  while (seen[k - 1] < kDoiThreshold) --k;
  // Between interfaces k - 1 (seen) and k (not): linear in log depth and log misfit.
  const double t = std::log(seen[k - 1] / kDoiThreshold) / std::log(seen[k - 1] / seen[k]);
  return interfaces[k - 1] * std::pow(interfaces[k] / interfaces[k - 1], t);
}

}  // namespace keltra
