// The blocky and occam fits of Schlumberger, dipole-dipole and pole-dipole soundings of known
// earths, run by hand:
//   build/bin/keltra-any-array [--draws N]
// Three earths (sand on clay on bedrock; a four-layer earth with a thin resistive layer; the
// five-layer earth whose clay the old count rule hid), each sounded by three arrays:
//   - Schlumberger, AB/2 from 1 to 300 m, MN/2 0.5 m and then 5 m, two AB/2 read with both;
//   - dipole-dipole, dipoles of 1, 4 and 16 m, n from 1 to 6;
//   - pole-dipole, the same a and n.
// The readings exact and with 3 % of scatter (N draws, 10 by default), the errors stated or not.
// The figures printed, per array and case:
//   - blocky: how often the count is the earth's; over the fits of the right count, the median
//     error of each interface's depth and of each layer's resistivity (per cent, of the true
//     value), and the share of true values inside the ranges;
//   - occam: the median error of each interface's depth (where the model crosses the geometric
//     mean of the two layers' resistivities, nearest the truth) and of each layer's resistivity
//     (at its middle in log depth); and how often the target misfit was reached.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "keltra/array_response.h"
#include "keltra/few_layer_fit.h"
#include "keltra/occam_fit.h"

namespace {

struct KnownEarth {
  const char* name;
  keltra::Earth earth;
};

const KnownEarth kEarths[] = {
    {"3 layers 150/25/2000, 2.5 and 17.5 m", {{150, 25, 2000}, {2.5, 15}}},
    {"4 layers 50/400/20/1000, 2, 5, 30 m", {{50, 400, 20, 1000}, {2, 3, 25}}},
    {"5 layers 100/1500/60/250/3000, 1.5 .. 52.5 m",
     {{100, 1500, 60, 250, 3000}, {1.5, 4, 12, 35}}},
};

std::vector<keltra::Electrodes> Schlumberger() {
  std::vector<keltra::Electrodes> e;
  for (int i = 0; i < 23; ++i) {
    const double ab2 = std::pow(300.0, i / 22.0);
    if (ab2 < 30) e.push_back(keltra::Schlumberger(ab2, 0.5));
    if (ab2 > 12) e.push_back(keltra::Schlumberger(ab2, 5));
  }
  return e;
}

std::vector<keltra::Electrodes> Dipoles(bool pole) {
  std::vector<keltra::Electrodes> e;
  for (double a : {1.0, 4.0, 16.0})
    for (double n = 1; n <= 6; ++n)
      e.push_back(pole ? keltra::PoleDipole(a, n) : keltra::DipoleDipole(a, n));
  return e;
}

struct Array {
  const char* name;
  std::vector<keltra::Electrodes> electrodes;
};

struct Case {
  const char* name;
  double noise, error;
};

const Case kCases[] = {
    {"exact, no errors", 0, 0},
    {"exact, 1 % errors", 0, 0.01},
    {"3 % noise, no errors", 0.03, 0},
    {"3 % noise, 3 % errors", 0.03, 0.03},
};

std::vector<double> Depths(const keltra::Earth& earth) {
  std::vector<double> d;
  double above = 0;
  for (double h : earth.thicknesses) d.push_back(above += h);
  return d;
}

double Median(std::vector<double> v) {
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double PercentOff(double value, double truth) { return 100 * std::abs(value / truth - 1); }

// The depth where the occam model crosses the geometric mean of rho_above and rho_below, the
// crossing nearest `truth`.
double Crossing(const keltra::OccamResult& fit, double above, double below, double truth) {
  const double level = std::log(std::sqrt(above * below));
  double best = std::nan("");
  const std::vector<double>& rho = fit.earth.resistivities;
  for (std::size_t j = 0; j + 1 < rho.size() && j < fit.depths.size(); ++j) {
    const double a = std::log(rho[j]) - level, b = std::log(rho[j + 1]) - level;
    if ((a < 0) == (b < 0)) continue;
    // Between the middles (in log depth) of layers j and j + 1.
    const double za = j == 0 ? std::log(fit.depths[0]) - 0.5
                             : 0.5 * (std::log(fit.depths[j]) + std::log(fit.depths[j - 1]));
    const double zb = j + 1 < fit.depths.size()
                          ? 0.5 * (std::log(fit.depths[j]) + std::log(fit.depths[j + 1]))
                          : std::log(fit.depths[j]) + 0.5;
    const double z = std::exp(za + (zb - za) * a / (a - b));
    if (std::isnan(best) || std::abs(std::log(z / truth)) < std::abs(std::log(best / truth)))
      best = z;
  }
  return best;
}

double OccamAt(const keltra::OccamResult& fit, double depth) {
  std::size_t j = 0;
  while (j < fit.depths.size() && fit.depths[j] < depth) ++j;
  return fit.earth.resistivities[j];
}

}  // namespace

int main(int argc, char** argv) {
  int draws = 10;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--draws") == 0 && i + 1 < argc) draws = std::atoi(argv[++i]);
  const Array arrays[] = {{"Schlumberger, two MN/2", Schlumberger()},
                          {"dipole-dipole", Dipoles(false)},
                          {"pole-dipole", Dipoles(true)}};
  double blockyTime = 0, occamTime = 0;
  int fits = 0;
  for (const KnownEarth& known : kEarths) {
    const keltra::Earth& earth = known.earth;
    const std::vector<double> depths = Depths(earth);
    std::printf("\n%s\n", known.name);
    for (const Array& array : arrays) {
      const std::vector<double> exact = keltra::ApparentResistivities(earth, array.electrodes);
      std::printf("  %s (%zu readings)\n", array.name, exact.size());
      for (const Case& c : kCases) {
        const int n = c.noise > 0 ? draws : 1;
        int rightCount = 0, inside = 0, values = 0, reached = 0;
        std::vector<double> blockyDepth, blockyRho, occamDepth, occamRho;
        std::mt19937 random(17);
        std::normal_distribution<double> scatter(0, c.noise > 0 ? c.noise : 1);
        for (int draw = 0; draw < n; ++draw) {
          std::vector<keltra::Reading> readings;
          for (std::size_t i = 0; i < exact.size(); ++i)
            readings.push_back({array.electrodes[i],
                                exact[i] * (1 + (c.noise > 0 ? scatter(random) : 0)), c.error});
          const auto t0 = std::chrono::steady_clock::now();
          const keltra::FewLayerResult blocky = keltra::FitFewLayers(readings);
          const auto t1 = std::chrono::steady_clock::now();
          // Without errors the occam target is the scatter, or 1 % on exact readings.
          const keltra::OccamResult occam =
              keltra::FitOccam(readings, {30, c.noise > 0 ? 100 * c.noise : 1.0});
          const auto t2 = std::chrono::steady_clock::now();
          blockyTime += std::chrono::duration<double, std::milli>(t1 - t0).count();
          occamTime += std::chrono::duration<double, std::milli>(t2 - t1).count();
          ++fits;
          reached += occam.targetReached;
          if (blocky.layers.size() == earth.layers()) {
            ++rightCount;
            for (std::size_t i = 0; i < earth.layers(); ++i) {
              const keltra::FittedLayer& l = blocky.layers[i];
              blockyRho.push_back(PercentOff(l.resistivity, earth.resistivities[i]));
              ++values;
              inside += (l.resistivityRange.lowAtLimit ||
                         l.resistivityRange.low <= earth.resistivities[i]) &&
                        (l.resistivityRange.highAtLimit ||
                         earth.resistivities[i] <= l.resistivityRange.high);
              if (i + 1 < earth.layers()) {
                blockyDepth.push_back(PercentOff(l.bottom, depths[i]));
                ++values;
                inside += (l.bottomRange.lowAtLimit || l.bottomRange.low <= depths[i]) &&
                          (l.bottomRange.highAtLimit || depths[i] <= l.bottomRange.high);
              }
            }
          }
          for (std::size_t i = 0; i < earth.layers(); ++i) {
            const double top = i == 0 ? depths[0] / 3 : depths[i - 1];
            const double bottom = i + 1 < earth.layers() ? depths[i] : 3 * depths.back();
            occamRho.push_back(
                PercentOff(OccamAt(occam, std::sqrt(top * bottom)), earth.resistivities[i]));
            if (i + 1 < earth.layers()) {
              const double z =
                  Crossing(occam, earth.resistivities[i], earth.resistivities[i + 1], depths[i]);
              occamDepth.push_back(std::isnan(z) ? 100.0 : PercentOff(z, depths[i]));
            }
          }
        }
        std::printf(
            "    %-22s blocky: count %2d/%-2d depth %6.1f %%  rho %6.1f %%  inside %3.0f %%"
            "   occam: depth %6.1f %%  rho %6.1f %%  reached %d/%d\n",
            c.name, rightCount, n, Median(blockyDepth), Median(blockyRho),
            values ? 100.0 * inside / values : std::nan(""), Median(occamDepth), Median(occamRho),
            reached, n);
      }
    }
  }
  std::printf("\nmean time a sounding: blocky %.1f ms, occam %.1f ms\n", blockyTime / fits,
              occamTime / fits);
  return 0;
}
