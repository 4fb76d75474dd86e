#pragma once

// Work items 0..count-1 shared out among worker threads, each item done exactly once. The
// caller keeps each item's result in its own slot, so the results do not depend on the number
// of workers or on which worker took which item.

#include <chrono>
#include <cstddef>
#include <functional>

namespace survey {

/// What the runner tells while it waits: items done so far and the seconds since the start.
using ProgressCallback = std::function<void(std::size_t done, std::size_t count, double seconds)>;

/// Asked from the calling thread while the workers run, with how long it may wait for its
/// answer: true ends the run early (a signal came).
using StopRequest = std::function<bool(std::chrono::milliseconds wait)>;

/// Runs work(item, worker) for every item on `workers` threads (at least 1, at most `count`;
/// worker numbers 0..workers-1). `progress`, when given, is called from the calling thread about
/// ten times a second and once at the end. Once `stop` answers true no item is handed out, and
/// the run returns when the items under way are done. An exception thrown by work is rethrown
/// here after all workers have stopped. Returns false when `stop` ended the run early.
bool RunInParallel(std::size_t count, int workers,
                   const std::function<void(std::size_t item, int worker)>& work,
                   const ProgressCallback& progress = {}, const StopRequest& stop = {});

/// The number of workers to use for `requested` (0: one per available processor).
int WorkerCount(int requested, std::size_t items);

}  // namespace survey
