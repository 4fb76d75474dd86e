// The blocky method on a survey line whose earth is known, run by hand:
//   build/bin/keltra-blocky-line [--threads N] [--quick]
// Twenty-five soundings over sand on clay on bedrock (the clay thickening from 8 m to 40 m along
// the line), each with 20 spacings from 1 to 300 m, their exact curves with and without 3 % of
// scatter. For each, the smooth interpretation (as keltra-survey makes it) and the blocky fit
// from it; the figures printed:
//   - how far each method puts the bedrock, by the depth where its model rises through
//     100 ohm-m, from the true depth; the blocky interfaces and the smooth model's steepest rise
//     and fall beside the true interfaces;
//   - whether the truth lies inside the blocky ranges;
//   - the automatic count on exact curves of two-, three- and four-layer earths;
//   - the ends of the ranges against an independent brute-force profile: every other value
//     re-fitted by Nelder-Mead with the 32-a-decade response (nothing of the fit's grid, its
//     derivatives or its search), the true end found by bisection and its distance from the
//     reported end told as a part of the range's width in logarithms;
//   - the time of each method per sounding on one thread.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "keltra/detail/sounding_engine.h"
#include "keltra/exact_response.h"
#include "keltra/few_layer_fit.h"
#include "known_earths/known_earths.h"

namespace {

constexpr int kLine = 25;
constexpr int kPoints = 20;
constexpr double kNoise = 0.03;
constexpr double kContour = 100;  // ohm-m: the bedrock's top is where the model rises through it

using known_earths::Curve;
using known_earths::SmoothModel;
using Clock = std::chrono::steady_clock;

// An earth by the depths of its interfaces, as the line's figures compare them.
struct DepthModel {
  std::vector<double> resistivities, depths;
  DepthModel() = default;
  DepthModel(std::vector<double> r, std::vector<double> d)
      : resistivities(std::move(r)), depths(std::move(d)) {}
  DepthModel(const keltra::Earth& earth)  // NOLINT: an earth is one
      : resistivities(earth.resistivities), depths(earth.depths()) {}
  operator keltra::Earth() const { return keltra::Earth::FromDepths(resistivities, depths); }
};

std::vector<double> Spacings() {
  std::vector<double> a;
  for (int i = 0; i < kPoints; ++i) a.push_back(std::pow(300.0, i / 19.0));
  return a;
}

// Sounding i of the line: sand over clay over bedrock, the values wandering a little.
DepthModel LineEarth(int i) {
  const double x = static_cast<double>(i) / (kLine - 1);
  const double sand = 2.0 + 1.0 * std::sin(1.3 * i);
  const double clay = 8 + 32 * x;
  return {{200 * (1 + 0.3 * std::sin(0.9 * i)), 20 * (1 + 0.3 * std::cos(0.7 * i)),
           2000 * (1 + 0.4 * std::sin(0.5 * i))},
          {sand, sand + clay}};
}

// The deepest interface where the model rises through `value` (NaN where it never does).
double RisingCrossing(const DepthModel& m, double value) {
  double depth = std::nan("");
  for (std::size_t i = 0; i + 1 < m.resistivities.size(); ++i)
    if (m.resistivities[i] < value && m.resistivities[i + 1] >= value) depth = m.depths[i];
  return depth;
}

// The interface of the largest step of log resistivity up (rising) or down.
double SteepestStep(const DepthModel& m, bool rising) {
  double best = 0, depth = std::nan("");
  for (std::size_t i = 0; i + 1 < m.resistivities.size(); ++i) {
    const double step = std::log(m.resistivities[i + 1] / m.resistivities[i]) * (rising ? 1 : -1);
    if (step > best) best = step, depth = m.depths[i];
  }
  return depth;
}

double Median(std::vector<double> v) {
  if (v.empty()) return std::nan("");
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string Spread(const std::vector<double>& v) {
  if (v.empty()) return "none";
  char text[128];
  std::snprintf(text, sizeof text, "median %6.1f %%, from %6.1f to %6.1f %%", Median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  return text;
}

// --- The independent profile --------------------------------------------------------------

// Misfit of the log values p (ln rho_0.., ln depth_0..) of an n-layer earth, by the 32-a-decade
// response; infinite outside the search box or with interfaces out of order.
struct Objective {
  const std::vector<double>& a;
  const std::vector<double>& observed;
  std::size_t n;
  double shallowest, deepest;

  double operator()(const std::vector<double>& p) const {
    DepthModel m;
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] < std::log(keltra::kMinResistivity) || p[i] > std::log(keltra::kMaxResistivity))
        return std::numeric_limits<double>::infinity();
      m.resistivities.push_back(std::exp(p[i]));
    }
    for (std::size_t i = n; i < p.size(); ++i) {
      const double d = std::exp(p[i]);
      // The fit's own model space: interfaces at least 2 % apart in depth.
      if (d < shallowest * 0.999 || d > deepest * 1.001 ||
          (i > n && d < m.depths.back() * 1.02 * (1 - 1e-9)))
        return std::numeric_limits<double>::infinity();
      m.depths.push_back(d);
    }
    const double rms =
        keltra::RmsPercentExact(observed, keltra::ExactWennerResponse(keltra::Earth(m), a));
    return std::isfinite(rms) ? rms : std::numeric_limits<double>::infinity();
  }
};

// Nelder-Mead over the free coordinates of p, restarted until a restart gains nothing.
double NelderMead(const std::function<double(const std::vector<double>&)>& f,
                  std::vector<double>& p, const std::vector<std::size_t>& free) {
  const std::size_t m = free.size();
  double best = f(p);
  for (int restart = 0; restart < 8; ++restart) {
    std::vector<std::vector<double>> simplex(m + 1, p);
    std::vector<double> values(m + 1, best);
    for (std::size_t j = 0; j < m; ++j) {
      simplex[j + 1][free[j]] += 0.15;
      values[j + 1] = f(simplex[j + 1]);
    }
    for (int iteration = 0; iteration < 4000; ++iteration) {
      std::vector<std::size_t> order(m + 1);
      for (std::size_t j = 0; j <= m; ++j) order[j] = j;
      std::sort(order.begin(), order.end(),
                [&](std::size_t x, std::size_t y) { return values[x] < values[y]; });
      const std::size_t lo = order[0], hi = order[m], second = order[m - 1];
      if (values[hi] - values[lo] < 1e-7 * (values[lo] + 1e-3)) {
        double size = 0;
        for (std::size_t j = 0; j <= m; ++j)
          for (std::size_t k : free)
            size = std::max(size, std::abs(simplex[j][k] - simplex[lo][k]));
        if (size < 1e-6) break;
      }
      std::vector<double> centre = p;
      for (std::size_t k : free) {
        centre[k] = 0;
        for (std::size_t j = 0; j <= m; ++j)
          if (j != hi) centre[k] += simplex[j][k] / static_cast<double>(m);
      }
      auto along = [&](double t) {
        std::vector<double> q = simplex[hi];
        for (std::size_t k : free) q[k] = centre[k] + t * (simplex[hi][k] - centre[k]);
        return q;
      };
      std::vector<double> r = along(-1);
      const double fr = f(r);
      if (fr < values[lo]) {
        std::vector<double> e = along(-2);
        const double fe = f(e);
        if (fe < fr) {
          simplex[hi] = e, values[hi] = fe;
        } else {
          simplex[hi] = r, values[hi] = fr;
        }
      } else if (fr < values[second]) {
        simplex[hi] = r, values[hi] = fr;
      } else {
        std::vector<double> c = fr < values[hi] ? along(-0.5) : along(0.5);
        const double fc = f(c);
        if (fc < std::min(fr, values[hi])) {
          simplex[hi] = c, values[hi] = fc;
        } else {
          for (std::size_t j = 0; j <= m; ++j) {
            if (j == lo) continue;
            for (std::size_t k : free) simplex[j][k] = 0.5 * (simplex[j][k] + simplex[lo][k]);
            values[j] = f(simplex[j]);
          }
        }
      }
    }
    const std::size_t lo =
        static_cast<std::size_t>(std::min_element(values.begin(), values.end()) - values.begin());
    const bool gained = values[lo] < best * (1 - 1e-6) - 1e-9;
    if (values[lo] < best) best = values[lo], p = simplex[lo];
    if (!gained) break;
  }
  return best;
}

struct Profile {
  Objective objective;
  std::vector<double> best;  // the blocky fit's model in logs
  // Warm starts: models found at earlier held values, tried as well as the best model.
  std::vector<std::vector<double>> found;

  double At(std::size_t k, double value) {
    std::vector<std::size_t> free;
    for (std::size_t j = 0; j < best.size(); ++j)
      if (j != k) free.push_back(j);
    double least = std::numeric_limits<double>::infinity();
    std::vector<double> kept;
    std::vector<std::vector<double>> starts = {best};
    // The nearest earlier models in the held value: the profile's own continuation.
    std::sort(found.begin(), found.end(), [&](const auto& x, const auto& y) {
      return std::abs(x[k] - value) < std::abs(y[k] - value);
    });
    for (std::size_t j = 0; j < std::min<std::size_t>(2, found.size()); ++j)
      starts.push_back(found[j]);
    for (std::vector<double> p : starts) {
      p[k] = value;
      const double misfit = NelderMead(objective, p, free);
      if (misfit < least) least = misfit, kept = p;
    }
    if (std::isfinite(least)) found.push_back(kept);
    return least;
  }
};

struct EndCheck {
  double error = 0;    // |true end - reported end| / width, in logs
  bool limit = false;  // a side at the search's limit, confirmed within the threshold there
  bool wrongLimit = false;
};

// The true end of value k's range on one side, by bisection on the independent profile between
// the best value and beyond the reported end.
EndCheck CheckEnd(Profile& profile, std::size_t k, double reported, bool atLimit, int direction,
                  double width, double threshold, double limit) {
  profile.found.clear();
  EndCheck check;
  if (atLimit) {
    // The search stopped at a limit (the value's, or another value's): a little inside the end
    // it reached (the end is found to 5 % of the width) must still be within the threshold.
    // Walked out to it, so that each step starts near its predecessor's model.
    check.limit = true;
    const double target = reported - direction * 0.05 * width;
    double misfit = 0;
    for (int s = 1; s <= 6; ++s)
      misfit = profile.At(k, profile.best[k] + (target - profile.best[k]) * s / 6.0);
    check.wrongLimit = misfit > threshold;
    return check;
  }
  double good = profile.best[k];
  double bad = reported + direction * 0.25 * width;
  if (direction * (bad - limit) > 0) bad = limit;
  // Walk out to the reported end, so that each step starts near its predecessor's model.
  for (int s = 1; s <= 4; ++s) {
    const double v = profile.best[k] + (reported - profile.best[k]) * s / 4.0 * 0.8;
    if (profile.At(k, v) <= threshold) good = v;
  }
  while (profile.At(k, bad) <= threshold) {
    good = bad;
    if (bad == limit) {
      check.error = std::abs(limit - reported) / width;
      return check;
    }
    bad = std::clamp(bad + direction * 0.25 * width, std::min(limit, bad), std::max(limit, bad));
  }
  while (std::abs(bad - good) > 0.005 * width) {
    const double middle = 0.5 * (good + bad);
    (profile.At(k, middle) <= threshold ? good : bad) = middle;
  }
  check.error = std::abs(0.5 * (good + bad) - reported) / width;
  return check;
}

// --- The runs -----------------------------------------------------------------------------

struct SoundingRun {
  DepthModel truth, smooth;
  keltra::FewLayerResult blocky;
  std::vector<double> observed;
  double smoothSeconds = 0, blockySeconds = 0;
};

SoundingRun RunSounding(const DepthModel& truth, double noise, unsigned seed) {
  SoundingRun run;
  run.truth = truth;
  const std::vector<double> a = Spacings();
  run.observed = Curve(truth, a, noise, seed);
  const auto start = Clock::now();
  run.smooth = SmoothModel(a, run.observed);
  const auto middle = Clock::now();
  run.blocky = keltra::FitFewLayers(a, run.observed, run.smooth);
  const auto end = Clock::now();
  run.smoothSeconds = std::chrono::duration<double>(middle - start).count();
  run.blockySeconds = std::chrono::duration<double>(end - middle).count();
  return run;
}

void ParallelFor(int count, int threads, const std::function<void(int)>& body) {
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (int i; (i = next++) < count;) body(i);
    });
  for (std::thread& w : workers) w.join();
}

bool Inside(const keltra::ValueRange& r, double v) {
  return (r.lowAtLimit || r.low <= v * (1 + 1e-9)) && (r.highAtLimit || v <= r.high * (1 + 1e-9));
}

void ReportLine(const char* label, double noise, int threads) {
  std::vector<SoundingRun> runs(kLine);
  // Timed one at a time: the times are one thread's.
  for (int i = 0; i < kLine; ++i) runs[i] = RunSounding(LineEarth(i), noise, 100 + i);
  std::printf("\n== The line, %s ==\n", label);
  std::printf(
      " #  true D   smooth D  blocky D | blocky h1 (true)   D (true)   | smooth fall/rise"
      " | n  rms%%  truth in ranges\n");
  std::vector<double> smoothErr, blockyErr, smoothRise, h1Err, dErr;
  int counted = 0, allInside = 0, valuesInside = 0, values = 0;
  double smoothTime = 0, blockyTime = 0, blockyWorst = 0;
  for (int i = 0; i < kLine; ++i) {
    const SoundingRun& r = runs[i];
    const double trueDepth = r.truth.depths[1];
    const double sd = RisingCrossing(r.smooth, kContour);
    const double bd = RisingCrossing(r.blocky.model, kContour);
    smoothErr.push_back(100 * (sd / trueDepth - 1));
    blockyErr.push_back(100 * (bd / trueDepth - 1));
    smoothRise.push_back(100 * (SteepestStep(r.smooth, true) / trueDepth - 1));
    smoothTime += r.smoothSeconds;
    blockyTime += r.blockySeconds;
    blockyWorst = std::max(blockyWorst, r.blockySeconds);
    const std::size_t n = r.blocky.layers.size();
    std::string inside = "-";
    if (n == 3) {
      ++counted;
      h1Err.push_back(100 * (r.blocky.model.depths()[0] / r.truth.depths[0] - 1));
      dErr.push_back(100 * (r.blocky.model.depths()[1] / trueDepth - 1));
      inside.clear();
      bool all = true;
      for (std::size_t k = 0; k < 5; ++k) {
        const bool rho = k < 3;
        const keltra::ValueRange& range =
            rho ? r.blocky.layers[k].resistivityRange : r.blocky.layers[k - 3].bottomRange;
        const bool in = Inside(range, rho ? r.truth.resistivities[k] : r.truth.depths[k - 3]);
        inside += in ? 'y' : 'N';
        all = all && in;
        ++values;
        valuesInside += in;
      }
      allInside += all;
    }
    std::printf(
        "%2d %7.2f  %8.2f  %8.2f | %6.2f (%5.2f)  %7.2f (%6.2f) | %6.2f / %7.2f | %zu"
        " %5.2f  %s\n",
        i + 1, trueDepth, sd, bd, n >= 2 ? r.blocky.model.depths()[0] : 0.0, r.truth.depths[0],
        n >= 3 ? r.blocky.model.depths()[1] : 0.0, trueDepth, SteepestStep(r.smooth, false),
        SteepestStep(r.smooth, true), n, r.blocky.rmsPercent, inside.c_str());
  }
  std::printf("bedrock by its 100 ohm-m crossing, from the truth:\n");
  std::printf("  smooth: %s\n", Spread(smoothErr).c_str());
  std::printf("  blocky: %s\n", Spread(blockyErr).c_str());
  std::printf("  smooth's steepest rise from the bedrock's depth: %s\n",
              Spread(smoothRise).c_str());
  std::printf("blocky interfaces from the truth (%d soundings of three layers found):\n", counted);
  std::printf("  sand/clay: %s\n", Spread(h1Err).c_str());
  std::printf("  clay/rock: %s\n", Spread(dErr).c_str());
  std::printf("truth inside every range: %d of %d soundings; %d of %d values\n", allInside, counted,
              valuesInside, values);
  std::printf(
      "time per sounding, one thread: smooth %.3f ms, blocky %.2f ms (worst %.2f ms),"
      " ratio %.1f\n",
      1e3 * smoothTime / kLine, 1e3 * blockyTime / kLine, 1e3 * blockyWorst,
      blockyTime / smoothTime);

  // The ranges' ends against the independent profile.
  if (threads <= 0) return;
  struct Row {
    int sounding;
    std::size_t value;
    EndCheck low, high;
  };
  std::vector<Row> rows;
  std::vector<int> picked;
  for (int i = 0; i < kLine; i += 3)
    if (runs[i].blocky.layers.size() == 3) picked.push_back(i);
  for (int i : picked)
    for (std::size_t k = 0; k < 5; ++k) rows.push_back({i, k, {}, {}});
  const std::vector<double> a = Spacings();
  ParallelFor(static_cast<int>(rows.size()), threads, [&](int j) {
    Row& row = rows[static_cast<std::size_t>(j)];
    const SoundingRun& r = runs[row.sounding];
    const keltra::FewLayerResult& fit = r.blocky;
    Profile profile{{a, r.observed, 3, keltra::kShallowestInterface * a.front(),
                     keltra::kDeepestInterface * a.back()},
                    {},
                    {}};
    for (double v : fit.model.resistivities) profile.best.push_back(std::log(v));
    for (double v : fit.model.depths()) profile.best.push_back(std::log(v));
    const bool rho = row.value < 3;
    const keltra::ValueRange& range =
        rho ? fit.layers[row.value].resistivityRange : fit.layers[row.value - 3].bottomRange;
    const double width = std::log(range.high / range.low);
    const double lowLimit =
        rho ? std::log(keltra::kMinResistivity) : std::log(profile.objective.shallowest);
    const double highLimit =
        rho ? std::log(keltra::kMaxResistivity) : std::log(profile.objective.deepest);
    row.low = CheckEnd(profile, row.value, std::log(range.low), range.lowAtLimit, -1, width,
                       fit.thresholdPercent, lowLimit);
    row.high = CheckEnd(profile, row.value, std::log(range.high), range.highAtLimit, +1, width,
                        fit.thresholdPercent, highLimit);
  });
  const char* names[] = {"rho sand", "rho clay", "rho rock", "bottom sand", "bottom clay"};
  std::printf("range ends against the independent profile (distance as a part of the width):\n");
  double worst = 0;
  int ends = 0, within = 0, limits = 0, wrongLimits = 0;
  for (const Row& row : rows) {
    const SoundingRun& r = runs[row.sounding];
    const bool rho = row.value < 3;
    const keltra::ValueRange& range = rho ? r.blocky.layers[row.value].resistivityRange
                                          : r.blocky.layers[row.value - 3].bottomRange;
    std::printf("  #%2d %-11s %10.4g .. %-10.4g  low %s  high %s\n", row.sounding + 1,
                names[row.value], range.low, range.high,
                row.low.limit ? (row.low.wrongLimit ? "LIMIT?" : "limit ")
                              : (std::to_string(100 * row.low.error).substr(0, 5) + "%").c_str(),
                row.high.limit ? (row.high.wrongLimit ? "LIMIT?" : "limit ")
                               : (std::to_string(100 * row.high.error).substr(0, 5) + "%").c_str());
    for (const EndCheck* e : {&row.low, &row.high}) {
      if (e->limit) {
        ++limits;
        wrongLimits += e->wrongLimit;
        continue;
      }
      ++ends;
      within += e->error <= 0.05;
      worst = std::max(worst, e->error);
    }
  }
  std::printf(
      "  %d ends: %d within 5 %% of the width, worst %.1f %%; %d at the search limit"
      " (%d of them not within the threshold there)\n",
      ends, within, 100 * worst, limits, wrongLimits);
}

void ReportCounts() {
  const DepthModel earths[] = {
      {{100, 1000}, {5}},
      {{20, 400}, {40}},
      {{500, 50}, {10}},
      {{300, 30, 3000}, {3, 20}},
      {{200, 20, 2000}, {1.5, 40}},
      {{30, 300, 10}, {4, 15}},
      {{100, 1000, 50}, {5, 30}},
      {{50, 500, 20, 2000}, {2, 8, 40}},
      {{200, 20, 200, 5}, {2, 10, 60}},
      {{500, 50, 5, 1000}, {1.5, 6, 30}},
  };
  std::printf("\n== The automatic count on exact curves ==\n");
  int right = 0, total = 0;
  for (const DepthModel& earth : earths) {
    const SoundingRun r = RunSounding(earth, 0, 1);
    const std::size_t n = r.blocky.layers.size();
    ++total;
    right += n == earth.resistivities.size();
    std::printf("  %zu-layer earth (rho", earth.resistivities.size());
    for (double v : earth.resistivities) std::printf(" %g", v);
    std::printf("; depths");
    for (double v : earth.depths) std::printf(" %g", v);
    std::printf("): %zu layers, rms %.3f %%; best by count:", n, r.blocky.rmsPercent);
    for (std::size_t c = 2; c < r.blocky.rmsPercentByCount.size(); ++c)
      if (r.blocky.rmsPercentByCount[c] > 0)
        std::printf(" %zu:%.3f", c, r.blocky.rmsPercentByCount[c]);
    std::printf("\n");
  }
  std::printf("  right count: %d of %d\n", right, total);
}

}  // namespace

int main(int argc, char** argv) {
  int threads = 4;
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else {
      std::fprintf(stderr, "usage: keltra-blocky-line [--threads N] [--quick]\n");
      return 2;
    }
  }
  ReportLine("exact curves", 0, quick ? 0 : threads);
  ReportLine("3 % scatter", kNoise, quick ? 0 : threads);
  ReportCounts();
  return 0;
}
