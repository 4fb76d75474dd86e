#pragma once

// What the smooth interpretation is asked and what it tells while it runs (keltra/engine.h).

#include <cstdint>
#include <functional>

namespace keltra {

/// The options of one interpretation; the defaults are KELTRA's.
struct InterpretationOptions {
  float shiftFactor = 0;     // depth of layer 1's bottom over the smallest spacing; 0: searched
  float layersPerCycle = 8;  // layers per decade of depth
  float lastLayerRho = 0;    // fixed bottom-layer resistivity, ohm-m; 0: free
};

/// Why a pass of the resistivity iteration ended.
enum class PassEnd : std::uint8_t {
  kNotRun,
  kRmsRose,           // a step made the fit worse; the model before it is kept
  kSmallImprovement,  // a step improved the fit by less than 5 % of the new misfit
  kTargetReached,     // the misfit fell below the target: the interpretation is finished
  kIterationCap,      // more iterations than the cap over both passes: finished
  kImpossibleLayer,   // a step would give a layer, or a calculated value, of zero, negative or
                      // non-finite resistivity; ended as when the RMS rises: the model before it
                      // is kept
};

/// One thing an interpretation tells while it runs, in numbers (KELTRA makes its progress
/// lines of them). They come in this order: for each pass kPassStarted, its kShiftTrial and
/// kIteration events, kPassEnded; then kFinished once.
struct Progress {
  enum class Event : std::uint8_t {
    kPassStarted,
    kShiftTrial,  // an improving trial of the depth-shift search: `shift` and its `rms`
    kIteration,   // a step of the resistivity iteration: its `rms`, under `iteration`
    kPassEnded,   // `end` says why
    kFinished,    // `rms`: the kept model against the digitized field curve (not the smoothed)
  };
  Event event = Event::kPassStarted;
  int pass = 1;       // 1 the first pass, 2 the smoothed pass
  int iteration = 0;  // accepted iterations before this step, over both passes, from 1
  float shift = 0;
  float rms = 0;  // percent
  PassEnd end = PassEnd::kNotRun;
};

/// Where an interpretation tells its progress; an empty one tells nobody. Called on the thread
/// that interprets, while it waits.
using ProgressCallback = std::function<void(const Progress&)>;

}  // namespace keltra
