// The soundings of a survey line fitted one by one (blocky) and together (line), over an earth
// that is known, run by hand:
//   build/bin/keltra-line-fit [--soundings N] [--seed S] [--draws D]
// Forty-eight soundings 10 m apart, each with 25 Wenner spacings from 1 to 300 m, over four
// layers: dry sand (250 ohm-m) that thins to 3 m and thickens to 9 m along the line, a thin
// conductive clay (10 ohm-m, 3 m: seen only through h / rho, equivalent), weathered rock
// (80 ohm-m) and bedrock (1200 ohm-m) whose top falls by 15 m at one fault in the middle. Their
// exact curves with and without 3 % of scatter, the errors given as 3 %. Printed, for blocky
// alone and for the line:
//   - the interface depths' error from the truth along the line: median and worst;
//   - the share of true values (resistivities and depths) inside the ranges (blocky: profiled;
//     line: two linearised standard deviations of the joint problem);
//   - the time per sounding on one thread (the line's starts are the soundings' blocky fits
//     without their ranges, as keltra-survey makes them);
//   - a line of 100 soundings of 25 readings each, its time;
//   - one borehole's depth of the clay (held, true) at one sounding, and how much closer the
//     clay of its two neighbours on each side then comes.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "keltra/few_layer_fit.h"
#include "keltra/line_fit.h"
#include "known_earths/known_earths.h"

namespace {

constexpr int kPoints = 25;
constexpr double kNoise = 0.03;
constexpr double kStep = 10;  // metres between soundings
constexpr int kLayers = 4;
unsigned seed = 101;  // of the first sounding's scatter; the others' follow

// An earth written by its interfaces' depths, as the scenario reads best.
struct DepthsEarth {
  std::vector<double> resistivities, depths;
  operator keltra::Earth() const { return keltra::Earth::FromDepths(resistivities, depths); }
};
DepthsEarth DepthsOf(const keltra::Earth& earth) { return {earth.resistivities, earth.depths()}; }
using known_earths::Curve;
using known_earths::SmoothModel;
using Clock = std::chrono::steady_clock;

std::vector<double> Spacings() {
  std::vector<double> a;
  for (int i = 0; i < kPoints; ++i) a.push_back(std::pow(300.0, i / (kPoints - 1.0)));
  return a;
}

// Sounding i of a line of `count`: the sand thinning and thickening, the clay under it, the fault
// in the bedrock at the middle.
DepthsEarth LineEarth(int i, int count) {
  const double x = static_cast<double>(i) / (count - 1);
  const double sand = 6 + 3 * std::sin(2 * 3.14159265358979 * 1.5 * x);
  const double clay = 3;
  const double bedrock = i < count / 2 ? 28 : 43;
  return {{250, 10, 80, 1200}, {sand, sand + clay, bedrock}};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

struct Line {
  std::vector<DepthsEarth> truth;
  std::vector<std::vector<double>> observed;
  std::vector<keltra::FewLayerResult> blocky;  // each alone, with its profiled ranges
  std::vector<keltra::FewLayerResult> starts;  // the line's starts: the same, no range profiled
  double blockySeconds = 0, startSeconds = 0;
};

Line MakeLine(int count, double noise, const std::vector<double>& spacings) {
  Line line;
  keltra::FewLayerOptions options;
  options.layers = kLayers;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) {
    line.truth.push_back(LineEarth(i, count));
    line.observed.push_back(
        Curve(line.truth.back(), spacings, noise, seed + static_cast<unsigned>(i)));
  }
  (void)start;
  for (bool ranges : {true, false}) {
    options.ranges = ranges;
    const auto fits = Clock::now();
    for (int i = 0; i < count; ++i)
      (ranges ? line.blocky : line.starts)
          .push_back(keltra::FitFewLayers(
              spacings, line.observed[static_cast<std::size_t>(i)],
              SmoothModel(spacings, line.observed[static_cast<std::size_t>(i)]), options));
    (ranges ? line.blockySeconds : line.startSeconds) = Seconds(fits);
  }
  return line;
}

std::vector<keltra::LineSounding> SoundingsOf(const Line& line,
                                              const keltra::SoundingForward& forward,
                                              const std::vector<double>& spacings) {
  std::vector<keltra::LineSounding> soundings;
  for (std::size_t i = 0; i < line.truth.size(); ++i)
    soundings.push_back({&forward, line.observed[i], std::vector<double>(kPoints, kNoise),
                         kStep * static_cast<double>(i), line.starts[i].model,
                         keltra::kShallowestInterface * spacings.front(),
                         keltra::kDeepestInterface * spacings.back()});
  return soundings;
}

// |ln(fitted / true)| of every interface of every sounding, as percent (100 (e^|x| - 1)).
std::vector<double> DepthErrors(const std::vector<DepthsEarth>& fitted,
                                const std::vector<DepthsEarth>& truth) {
  std::vector<double> errors;
  for (std::size_t s = 0; s < truth.size(); ++s)
    for (std::size_t j = 0; j < truth[s].depths.size(); ++j)
      errors.push_back(
          100 * (std::exp(std::abs(std::log(fitted[s].depths[j] / truth[s].depths[j]))) - 1));
  return errors;
}

bool Inside(const keltra::ValueRange& r, double v) {
  return (r.lowAtLimit || r.low <= v) && (r.highAtLimit || v <= r.high);
}

struct Figures {
  double blockyMedian = 0, blockyWorst = 0, lineMedian = 0, lineWorst = 0;
  double blockyInside = 0, lineInside = 0;  // percent of the true values
  double holeBefore = 0, holeAfter = 0;     // the borehole's four neighbours' mean error
};

Figures Report(const char* label, double noise, bool verbose) {
  Figures figures;
  const std::vector<double> spacings = Spacings();
  const int count = 48;
  const Line line = MakeLine(count, noise, spacings);
  const keltra::WennerForward forward(spacings);
  const std::vector<keltra::LineSounding> soundings = SoundingsOf(line, forward, spacings);
  const auto start = Clock::now();
  const keltra::LineFitResult fit = keltra::FitLine(soundings);
  const double lineSeconds = Seconds(start);

  std::vector<DepthsEarth> blockyModels, lineModels;
  int blockyInside = 0, lineInside = 0, values = 0;
  for (std::size_t s = 0; s < line.truth.size(); ++s) {
    blockyModels.push_back(DepthsOf(line.blocky[s].model));
    lineModels.push_back({fit.soundings[s].model.resistivities, fit.soundings[s].depths});
    const DepthsEarth& t = line.truth[s];
    for (std::size_t i = 0; i < t.resistivities.size(); ++i, ++values) {
      blockyInside += Inside(line.blocky[s].layers[i].resistivityRange, t.resistivities[i]);
      lineInside += Inside(fit.soundings[s].resistivityRanges[i], t.resistivities[i]);
    }
    for (std::size_t j = 0; j < t.depths.size(); ++j, ++values) {
      blockyInside += Inside(line.blocky[s].layers[j].bottomRange, t.depths[j]);
      lineInside += Inside(fit.soundings[s].depthRanges[j], t.depths[j]);
    }
  }
  const std::vector<double> blockyErr = DepthErrors(blockyModels, line.truth);
  const std::vector<double> lineErr = DepthErrors(lineModels, line.truth);
  figures.blockyMedian = Median(blockyErr);
  figures.blockyWorst = *std::max_element(blockyErr.begin(), blockyErr.end());
  figures.lineMedian = Median(lineErr);
  figures.lineWorst = *std::max_element(lineErr.begin(), lineErr.end());
  figures.blockyInside = 100.0 * blockyInside / values;
  figures.lineInside = 100.0 * lineInside / values;
  if (verbose) std::printf("\n== %d soundings, %s ==\n", count, label);
  if (verbose) {
    std::printf("interface depths from the truth:  median    worst\n");
    std::printf("  blocky alone                  %6.1f %%  %6.1f %%\n", Median(blockyErr),
                *std::max_element(blockyErr.begin(), blockyErr.end()));
    std::printf("  line                          %6.1f %%  %6.1f %%\n", Median(lineErr),
                *std::max_element(lineErr.begin(), lineErr.end()));
    for (std::size_t j = 0; j < 3; ++j) {
      std::vector<double> b, l;
      for (std::size_t s = 0; s < line.truth.size(); ++s) {
        b.push_back(blockyErr[s * 3 + j]);
        l.push_back(lineErr[s * 3 + j]);
      }
      std::printf("  interface %zu: blocky median %5.1f %%, line median %5.1f %%\n", j + 1,
                  Median(b), Median(l));
    }
    std::printf("truth inside the ranges: blocky %d of %d (%.0f %%), line %d of %d (%.0f %%)\n",
                blockyInside, values, 100.0 * blockyInside / values, lineInside, values,
                100.0 * lineInside / values);
    std::printf("joint objective: start %.1f, end %.1f (%d steps); line parts %zu\n",
                fit.startObjective, fit.objective, fit.iterations, fit.partStarts.size());
    std::printf(
        "time per sounding: blocky alone (with its profiled ranges) %.1f ms; the line "
        "%.2f ms (its starts, blocky without ranges, %.2f ms, the joint fit %.2f ms)\n",
        1e3 * line.blockySeconds / count, 1e3 * (line.startSeconds + lineSeconds) / count,
        1e3 * line.startSeconds / count, 1e3 * lineSeconds / count);
  }
  if (noise == 0) return figures;

  // One borehole at sounding 13 (the sand near its thickest): the clay's top and bottom logged,
  // held at the truth.
  const std::size_t hole = 12;
  keltra::LineFitOptions options;
  for (std::size_t j = 0; j < 2; ++j)
    options.priors.push_back(
        {hole, keltra::PriorKind::kDepth, j, line.truth[hole].depths[j], 0, true});
  const keltra::LineFitResult withHole = keltra::FitLine(soundings, options);
  if (verbose)
    std::printf("one borehole (the clay's top and bottom at sounding %zu, held):\n", hole + 1);
  auto error = [&](const keltra::LineFitResult& r, std::size_t s, std::size_t j) {
    return 100 *
           (std::exp(std::abs(std::log(r.soundings[s].depths[j] / line.truth[s].depths[j]))) - 1);
  };
  double before = 0, after = 0;
  for (int offset : {-2, -1, 1, 2}) {
    const std::size_t s = static_cast<std::size_t>(static_cast<int>(hole) + offset);
    if (verbose)
      std::printf("  sounding %2zu: clay's top %5.1f %% -> %5.1f %%, bottom %5.1f %% -> %5.1f %%\n",
                  s + 1, error(fit, s, 0), error(withHole, s, 0), error(fit, s, 1),
                  error(withHole, s, 1));
    for (std::size_t j = 0; j < 3; ++j) {
      before += error(fit, s, j) / 12;
      after += error(withHole, s, j) / 12;
    }
  }
  if (verbose)
    std::printf("  the four neighbours' mean interface error: %.1f %% without, %.1f %% with\n",
                before, after);
  figures.holeBefore = before;
  figures.holeAfter = after;
  return figures;
}

// The noisy line again over other draws of the scatter: one row each, then their medians.
void ReportDraws(int draws) {
  std::printf("\n== the noisy line over %d draws of the scatter ==\n", draws);
  std::printf(
      "draw  blocky median  worst    line median  worst    inside: blocky  line   "
      "borehole's neighbours\n");
  std::vector<Figures> all;
  const unsigned first = seed;
  for (int d = 0; d < draws; ++d) {
    seed = first + 1000u * static_cast<unsigned>(d);
    all.push_back(Report("", kNoise, false));
    const Figures& f = all.back();
    std::printf(
        "%4d  %11.1f %%  %6.0f %%  %9.1f %%  %5.0f %%  %12.0f %%  %3.0f %%   %5.1f %% -> "
        "%4.1f %%\n",
        d + 1, f.blockyMedian, f.blockyWorst, f.lineMedian, f.lineWorst, f.blockyInside,
        f.lineInside, f.holeBefore, f.holeAfter);
  }
  seed = first;
  auto median = [&](double Figures::*field) {
    std::vector<double> v;
    for (const Figures& f : all) v.push_back(f.*field);
    return Median(v);
  };
  std::printf(
      "median %9.1f %%  %6.0f %%  %9.1f %%  %5.0f %%  %12.0f %%  %3.0f %%   %5.1f %% -> "
      "%4.1f %%\n",
      median(&Figures::blockyMedian), median(&Figures::blockyWorst), median(&Figures::lineMedian),
      median(&Figures::lineWorst), median(&Figures::blockyInside), median(&Figures::lineInside),
      median(&Figures::holeBefore), median(&Figures::holeAfter));
}

void TimeLongLine(int count) {
  const std::vector<double> spacings = Spacings();
  const Line line = MakeLine(count, kNoise, spacings);
  const keltra::WennerForward forward(spacings);
  const std::vector<keltra::LineSounding> soundings = SoundingsOf(line, forward, spacings);
  const auto start = Clock::now();
  const keltra::LineFitResult fit = keltra::FitLine(soundings);
  const double seconds = Seconds(start);
  std::printf("\n== %d soundings of %d readings, 3 %% scatter, one thread ==\n", count, kPoints);
  std::printf(
      "the line %.2f s: its starts (blocky without ranges) %.2f s, the joint fit %.2f s "
      "(%d steps)\n",
      line.startSeconds + seconds, line.startSeconds, seconds, fit.iterations);
}

}  // namespace

int main(int argc, char** argv) {
  int longLine = 100, draws = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--soundings") == 0 && i + 1 < argc) {
      longLine = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--draws") == 0 && i + 1 < argc) {
      draws = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: keltra-line-fit [--soundings N] [--seed S] [--draws D]\n");
      return 2;
    }
  }
  if (longLine < 2) {
    std::fprintf(stderr, "keltra-line-fit: --soundings needs at least 2\n");
    return 2;
  }
  Report("exact curves", 0, true);
  Report("3 % scatter, errors given", kNoise, true);
  ReportDraws(draws);
  TimeLongLine(longLine);
  return 0;
}
