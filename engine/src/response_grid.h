#pragma once

// The responses at fixed electrodes on one shared grid of lambda: the weights each reading gets,
// the kernel sampled with its derivatives, and the dot products. Internal to the engine; the
// fits call it with interfaces as depths, as they fit them.

#include <cstddef>
#include <span>
#include <vector>

#include "hankel_filters.h"
#include "keltra/array_response.h"
#include "keltra/electrodes.h"

namespace keltra::detail {

/// A grid and each reading's weights on it.
struct Grid {
  std::vector<double> lambdas;
  std::vector<int> firstSample;
  std::vector<std::vector<double>> weights;
};

/// One layered model as the grid samples it: resistivities, thicknesses of all but the last and
/// the depths of their bottoms (the same interfaces; the fits keep depths, the earth
/// thicknesses, and each form is taken as given).
struct LayerValues {
  std::span<const double> resistivities, thicknesses, depths;
};

struct GridKernel {
  /// Wenner spacings, each with the Wenner weights at its spacing.
  static Grid ForSpacings(std::span<const double> spacings);
  /// Readings of any array on the grid of `step`: a Wenner alpha array the Wenner weights (when
  /// `wenner` is given), any other the pole-pole weights of its terms, each times K s / (2 pi r).
  static Grid ForElectrodes(std::span<const Electrodes> readings, double step,
                            const hankel::WeightFunction& polePole,
                            const hankel::WeightFunction* wenner);

  /// The response at each reading (grid.weights.size()) and, when `derivatives` is not empty, its
  /// derivatives by the logarithms of the values, row by reading (n columns, then n - 1 of the
  /// depths when withDepths).
  static void Evaluate(const std::vector<double>& lambdas, const std::vector<int>& firstSample,
                       const std::vector<std::vector<double>>& weights, const LayerValues& model,
                       std::span<double> response, std::span<double> derivatives, bool withDepths,
                       ArrayResponseAtElectrodes::Workspace& workspace);

  static void Evaluate(const ArrayResponseAtElectrodes& at, const LayerValues& model,
                       std::span<double> response, std::span<double> derivatives, bool withDepths,
                       ArrayResponseAtElectrodes::Workspace& workspace) {
    Evaluate(at.lambdas_, at.firstSample_, at.weights_, model, response, derivatives, withDepths,
             workspace);
  }
};

/// Checks that the model has one interface fewer than resistivities and at least one layer.
void CheckLayerCounts(std::size_t resistivities, std::size_t interfaces);

}  // namespace keltra::detail
