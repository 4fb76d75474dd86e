// keltra-survey over 1,000 soundings of 37 digitized points, run by hand:
//   build/bin/keltra-bench --benchmark_filter=Survey
// the blocky method over 1,000 field soundings beside the smooth (SurveyField), and the smooth
// method over 2,000 on 8 workers beside 1 (SurveySmooth2000: aim 5x at least).
// The files lie on a memory file system (/dev/shm where there is one) and the runs are dry, so
// the figures are the interpretation's, not the disk's. Aims: all cores within 1.3x of (one
// core's time) / (cores), and under 1 ms of wall time per sounding on one core. The exact
// response alone is timed beside them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kelsub/sounding_file.h"
#include "keltra/detail/wenner_filter.h"
#include "keltra/exact_response.h"
#include "platform/file_system.h"
#include "platform/host.h"
#include "survey/interpret_command.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSoundings = 1000;
constexpr int kPoints = 37;

// Three-layer earths that differ from sounding to sounding, sampled at 1/8 decade from 1 m: the
// exact curve with 3 % of scatter, so that some need the smoothed pass.
keltra::Earth EarthOf(int i) {
  return {{100 * (1 + 0.8 * std::sin(0.37 * i)), 20 * (1 + 0.9 * std::sin(0.71 * i + 1)),
           300 * (1 + 0.7 * std::cos(0.23 * i))},
          {1.5 + std::fmod(0.61 * i, 3.0), 8 + std::fmod(1.3 * i, 20.0)}};
}

// A survey of `count` digitized soundings in the directory `name`.
fs::path WriteDigitizedSurvey(const std::string& name, int count) {
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  const fs::path dir = base / "keltra-survey-bench" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<double> spacings;
  float a = 1.0f;
  for (int j = 0; j < kPoints; ++j, a *= keltra::kDigitizingStep) spacings.push_back(a);
  platform::FileSystem files({{'B', dir}}, dir);
  for (int i = 1; i <= count; ++i) {
    const std::vector<double> rho = keltra::ExactWennerResponse(EarthOf(i), spacings);
    keltra::PointArray s{}, r{};
    for (int j = 1; j <= kPoints; ++j) {
      s[j] = static_cast<float>(spacings[j - 1]);
      r[j] = static_cast<float>(rho[j - 1] * (1 + 0.03 * std::sin(1.7 * i + 2.3 * j)));
    }
    kelsub::WriteSoundingFile(files, "B:\\" + name.substr(0, 4) + std::to_string(i) + ".DGT",
                              name + " " + std::to_string(i), "METERS", s, r, kPoints);
  }
  return dir;
}

const fs::path& SurveyDirectory() {
  static const fs::path directory = WriteDigitizedSurvey("BENCH", kSoundings);
  return directory;
}

void RunSurvey(benchmark::State& state, int jobs) {
  survey::InterpretCommand command;
  command.directory = SurveyDirectory().string();
  command.dryRun = true;
  command.jobs = jobs;
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(survey::RunInterpret(command, out, err, false));
  }
  state.counters["soundings"] = kSoundings;
  state.counters["soundings_per_s"] = benchmark::Counter(
      static_cast<double>(kSoundings), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["workers"] = jobs > 0 ? jobs : platform::AvailableProcessors();
}

void BM_SurveyOneCore(benchmark::State& state) { RunSurvey(state, 1); }
BENCHMARK(BM_SurveyOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Four workers: on a machine that others share, the speed-up where cores are free.
void BM_SurveyFourCores(benchmark::State& state) { RunSurvey(state, 4); }
BENCHMARK(BM_SurveyFourCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SurveyAllCores(benchmark::State& state) { RunSurvey(state, 0); }
BENCHMARK(BM_SurveyAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 2,000 soundings, smooth, without --json (which costs the main thread nothing then), on
// state.range(0) workers: the time on 1 over the time on 8 is the speed-up.
void BM_SurveySmooth2000(benchmark::State& state) {
  static const fs::path directory = WriteDigitizedSurvey("LARGE", 2000);
  survey::InterpretCommand command;
  command.directory = directory.string();
  command.dryRun = true;
  command.jobs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(survey::RunInterpret(command, out, err, false));
  }
  state.counters["soundings_per_s"] =
      benchmark::Counter(2000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SurveySmooth2000)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The blocky method over 1,000 field soundings of 20 points from 1 to 300 m (three-layer earths
// with 3 % of scatter), beside the smooth method over the same files: the blocky fit with every
// range aims at 25 times the smooth method's time per sounding in a survey run.
const fs::path& FieldSurveyDirectory() {
  static const fs::path directory = [] {
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path dir = base / "keltra-survey-bench" / "FIELD";
    fs::remove_all(dir);
    fs::create_directories(dir);
    constexpr int kFieldPoints = 20;
    std::vector<double> spacings;
    for (int j = 0; j < kFieldPoints; ++j) spacings.push_back(std::pow(300.0, j / 19.0));
    platform::FileSystem files({{'B', dir}}, dir);
    for (int i = 1; i <= kSoundings; ++i) {
      const std::vector<double> rho = keltra::ExactWennerResponse(EarthOf(i), spacings);
      keltra::PointArray s{}, r{};
      for (int j = 1; j <= kFieldPoints; ++j) {
        s[j] = static_cast<float>(spacings[j - 1]);
        r[j] = static_cast<float>(rho[j - 1] * (1 + 0.03 * std::sin(1.7 * i + 2.3 * j)));
      }
      kelsub::WriteSoundingFile(files, "B:\\FIEL" + std::to_string(i) + ".FLD",
                                "FIELD " + std::to_string(i), "METERS", s, r, kFieldPoints);
    }
    return dir;
  }();
  return directory;
}

void RunFieldSurvey(benchmark::State& state, survey::Method method, int jobs) {
  survey::InterpretCommand command;
  command.directory = FieldSurveyDirectory().string();
  command.dryRun = true;
  command.jobs = jobs;
  command.method = method;
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(survey::RunInterpret(command, out, err, false));
  }
  state.counters["soundings"] = kSoundings;
  state.counters["ms_per_sounding"] = benchmark::Counter(
      static_cast<double>(kSoundings) / 1e3,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["workers"] = jobs > 0 ? jobs : platform::AvailableProcessors();
}

void BM_SurveyFieldSmoothOneCore(benchmark::State& state) {
  RunFieldSurvey(state, survey::Method::kSmooth, 1);
}
BENCHMARK(BM_SurveyFieldSmoothOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SurveyFieldBlockyOneCore(benchmark::State& state) {
  RunFieldSurvey(state, survey::Method::kBlocky, 1);
}
BENCHMARK(BM_SurveyFieldBlockyOneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SurveyFieldBlockyAllCores(benchmark::State& state) {
  RunFieldSurvey(state, survey::Method::kBlocky, 0);
}
BENCHMARK(BM_SurveyFieldBlockyAllCores)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The exact response of a 37-layer model at 37 digitized spacings, as each sounding's check.
void BM_SurveyExactResponse37Layers(benchmark::State& state) {
  keltra::Earth earth;
  for (int i = 0; i < kPoints; ++i) {
    earth.resistivities.push_back(100 * (1 + 0.5 * std::sin(0.4 * i)));
    if (i + 1 < kPoints) earth.thicknesses.push_back(0.5 * std::pow(1.333521, i) * 0.333);
  }
  std::vector<double> spacings;
  float a = 1.5f;
  for (int i = 0; i < kPoints; ++i, a *= keltra::kDigitizingStep) spacings.push_back(a);
  for (auto _ : state) benchmark::DoNotOptimize(keltra::ExactWennerResponse(earth, spacings));
}
BENCHMARK(BM_SurveyExactResponse37Layers)->Unit(benchmark::kMicrosecond);

}  // namespace
