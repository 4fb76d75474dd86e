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

/// One term of a reading of the pole-pole weights: rho_PP(r) - rho_0 times its coefficient
/// K s / (2 pi r).
struct Term {
  double distance, coefficient;
};

/// A grid and each reading's weights on it.
struct Grid {
  std::vector<double> lambdas;
  std::vector<int> firstSample;
  std::vector<std::vector<double>> weights;
};

/// What the pole-pole readings of a grid need for the tail towards small lambda: the grid's
/// step and the index of its first point (lambda_g = e^((gridLow + g) step)), each reading's
/// terms (none for a reading of the Wenner weights, which has no such tail), the weights whose
/// tail sums are taken, and where the tail is cut: at lambda L = tailCut (TailLength).
struct Tails {
  double step = 0;
  int gridLow = 0;
  std::vector<std::vector<Term>> terms;
  const hankel::WeightFunction* polePole = nullptr;
  double tailCut = 0;
  int firstWenner = 0;  // the first grid point a reading of the Wenner weights needs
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
  /// Weights below `smallestLambda` are left out (the tail takes them), and above
  /// `largestLambda` (where the first layer alone is seen).
  static Grid ForElectrodes(std::span<const Electrodes> readings, double step,
                            const hankel::WeightFunction& polePole,
                            const hankel::WeightFunction* wenner, double tailCut, Tails& tails,
                            double smallestLambda = 0, double largestLambda = 0);

  /// The response at each reading (grid.weights.size()) and, when `derivatives` is not empty, its
  /// derivatives by the logarithms of the values, row by reading (n columns, then n - 1 of the
  /// depths when withDepths).
  /// `tails` null: no reading has a tail (the Wenner spacings' grid).
  static void Evaluate(const std::vector<double>& lambdas, const std::vector<int>& firstSample,
                       const std::vector<std::vector<double>>& weights, const Tails* tails,
                       const LayerValues& model, std::span<double> response,
                       std::span<double> derivatives, bool withDepths,
                       ArrayResponseAtElectrodes::Workspace& workspace);

  static void Evaluate(const ArrayResponseAtElectrodes& at, const LayerValues& model,
                       std::span<double> response, std::span<double> derivatives, bool withDepths,
                       ArrayResponseAtElectrodes::Workspace& workspace) {
    Evaluate(at.lambdas_, at.firstSample_, at.weights_, at.tails_.get(), model, response,
             derivatives, withDepths, workspace);
  }
};

/// The length on which the kernel leaves rho_n towards larger lambda: the sum of the
/// thicknesses, each times the larger of rho_i / rho_n and rho_n / rho_i. Below lambda L = c the
/// kernel is rho_n + beta lambda to about c^2 of rho_n.
double TailLength(std::span<const double> resistivities, std::span<const double> thicknesses);

/// Checks that the model has one interface fewer than resistivities and at least one layer.
void CheckLayerCounts(std::size_t resistivities, std::size_t interfaces);

}  // namespace keltra::detail
