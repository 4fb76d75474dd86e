#pragma once

// The apparent resistivity that any collinear four-electrode array measures on the surface of a
// horizontally layered earth: Wenner (alpha, beta, gamma), Schlumberger, dipole-dipole,
// pole-dipole and pole-pole are cases of one function of the electrodes' positions.
//
//   keltra::Earth earth{{100, 10, 1000}, {2, 8}};
//   double rho = keltra::ApparentResistivity(earth, keltra::Schlumberger(50, 5));
//
// With G(r) = rho_PP(r) / r the pole-pole response, the potential between M and N of a current
// I entering at A and leaving at B is I / (2 pi) (G(AM) - G(BM) - G(AN) + G(BN)), the terms of
// an electrode at infinity left out; K = 2 pi / (1/AM - 1/BM - 1/AN + 1/BN) and rho_a = K V / I,
// so that rho_a is the resistivity of a uniform earth. rho_PP comes from the Hankel integral of
// the layered kernel by a long digital filter (32 samples a decade), exact to near double
// precision. Everything is double precision; lengths are in the electrodes' unit (the earth's
// thicknesses in the same unit), resistivities in ohm-m.
//
// Bad input throws EngineError naming the argument: an earth whose counts disagree or whose
// values are not positive and finite; electrodes off the line (not finite, A or M at infinity)
// or collapsed (M on N, A on B, a potential electrode on a current one, K infinite or zero).

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "keltra/earth.h"
#include "keltra/electrodes.h"
#include "keltra/export.h"

namespace keltra {

namespace detail {
struct GridKernel;
struct Tails;
}  // namespace detail

// The arrays' makers. Each puts the electrodes where the array's usual drawing has them, the
// array's centre (or A for pole arrays) at 0; only the distances between electrodes matter.

/// Wenner alpha, A M N B a apart (K = 2 pi a): A = -1.5a, M = -0.5a, N = 0.5a, B = 1.5a.
KELTRA_ENGINE_EXPORT Electrodes WennerAlpha(double a);
/// Wenner beta, B A M N a apart (K = 6 pi a): B = -1.5a, A = -0.5a, M = 0.5a, N = 1.5a.
KELTRA_ENGINE_EXPORT Electrodes WennerBeta(double a);
/// Wenner gamma, A M B N a apart (K = 3 pi a): A = -1.5a, M = -0.5a, B = 0.5a, N = 1.5a.
KELTRA_ENGINE_EXPORT Electrodes WennerGamma(double a);
/// Schlumberger, AB/2 = ab2 and MN/2 = mn2 (K = pi (ab2^2 - mn2^2) / (2 mn2)): A = -ab2,
/// M = -mn2, N = mn2, B = ab2. mn2 must be below ab2.
KELTRA_ENGINE_EXPORT Electrodes Schlumberger(double ab2, double mn2);
/// Dipole-dipole, B A M N: dipoles of length a, n a between A and M (K = pi n (n+1) (n+2) a):
/// B = 0, A = a, M = (n+1) a, N = (n+2) a. n need not be whole.
KELTRA_ENGINE_EXPORT Electrodes DipoleDipole(double a, double n);
/// Pole-dipole, B at infinity, n a from A to M, MN = a (K = 2 pi n (n+1) a): A = 0, M = n a,
/// N = (n+1) a.
KELTRA_ENGINE_EXPORT Electrodes PoleDipole(double a, double n);
/// Pole-pole, B and N at infinity, AM = a (K = 2 pi a): A = 0, M = a.
KELTRA_ENGINE_EXPORT Electrodes PolePole(double a);

/// Throws EngineError when the electrodes are off the line or collapsed (see above); the
/// message names the electrodes and their positions.
KELTRA_ENGINE_EXPORT void CheckElectrodes(const Electrodes& electrodes);

/// K = 2 pi / (1/AM - 1/BM - 1/AN + 1/BN), terms with an electrode at infinity left out. Its
/// sign follows the positions (rho_a = K V / I is positive either way). Checks the electrodes.
KELTRA_ENGINE_EXPORT double GeometricFactor(const Electrodes& electrodes);

/// Half the largest distance from a current electrode to a potential one: the spacing a of a
/// Wenner alpha array, (AB/2 + MN/2) / 2 of a Schlumberger one. The fits search interfaces
/// from a tenth of the smallest half-spread of a sounding to twice the largest.
KELTRA_ENGINE_EXPORT double HalfSpread(const Electrodes& electrodes);

/// The exact apparent resistivity rho_a = K V / I of the earth at the electrodes.
KELTRA_ENGINE_EXPORT double ApparentResistivity(const Earth& earth, const Electrodes& electrodes);

/// The same at each reading's electrodes, the kernel sampled once on a grid all share.
KELTRA_ENGINE_EXPORT std::vector<double> ApparentResistivities(
    const Earth& earth, std::span<const Electrodes> readings);

/// The response at readings fixed once, for fitting: the kernel is sampled on one grid of
/// lambda that every reading shares, 20 samples a decade, and each reading's response is a dot
/// product with its own weights, made here once. Measured against the exact response: within
/// 3e-8 (a Wenner alpha array) and 2e-7 (any other) for contrasts up to 1e4, 3e-6 and 2e-5 up to
/// 1e6. A reading that is a Wenner alpha array gets the same weights, and so the same numbers,
/// as WennerResponseAtSpacings.
///
/// Safe to share between threads: the const members write nothing of the object's. The forms
/// without a Workspace make one per call; a caller that calls often keeps one per thread.
class KELTRA_ENGINE_EXPORT ArrayResponseAtElectrodes {
 public:
  /// Scratch of one evaluation. Any workspace fits any object; it grows as needed.
  class Workspace {
   private:
    friend struct detail::GridKernel;
    std::vector<double> excess, kernelDerivatives, transforms, tanhs, sech2s, byThickness,
        thickness, depths, tailF0, tailBeta;
  };

  /// Checks each reading's electrodes (CheckElectrodes).
  explicit ArrayResponseAtElectrodes(std::span<const Electrodes> readings);

  std::size_t size() const { return weights_.size(); }

  /// The apparent resistivity of `earth` at each reading, into `response` (size() values).
  void Response(const Earth& earth, std::span<double> response) const;
  void Response(const Earth& earth, std::span<double> response, Workspace& workspace) const;

  /// The same, and its derivatives with respect to the logarithms of the earth's values into
  /// `derivatives`, row by reading: d rho_a / d ln rho_0 .. ln rho_(n-1), then, when
  /// `withDepths`, d rho_a / d ln depth_0 .. ln depth_(n-2), depth_i being the depth of the
  /// bottom of layer i (the running sum of the thicknesses), the other depths held (2n - 1
  /// columns; n without depths).
  void ResponseAndDerivatives(const Earth& earth, std::span<double> response,
                              std::span<double> derivatives, bool withDepths = true) const;
  void ResponseAndDerivatives(const Earth& earth, std::span<double> response,
                              std::span<double> derivatives, bool withDepths,
                              Workspace& workspace) const;

 private:
  friend struct detail::GridKernel;
  std::vector<double> lambdas_;   // the shared grid, increasing
  std::vector<int> firstSample_;  // per reading: its first grid point
  std::vector<std::vector<double>> weights_;
  std::shared_ptr<const detail::Tails> tails_;  // the pole-pole readings' tails
};

}  // namespace keltra
