/*
 * Shares numbered items among threads through one atomic counter, so which worker takes an item
 * depends on timing but no item is handed out twice. With neither a progress callback nor a stop
 * request the calling thread is worker 0 itself; with either, it only watches while the workers
 * run. The mutex guards the first failure and the count of running workers.
 */
#include "survey/interpret/parallel_runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host.h"

namespace survey {

int WorkerCount(int requested, std::size_t items) {
  int workers = requested > 0 ? requested : platform::AvailableProcessors();
  // Three items on eight processors give 3 workers; no items still give 1.
  if (items < static_cast<std::size_t>(workers))
    workers = static_cast<int>(std::max<std::size_t>(items, 1));
  return std::max(workers, 1);
}

bool RunInParallel(std::size_t count, int workers,
                   const std::function<void(std::size_t item, int worker)>& work,
                   const ProgressCallback& progress, const StopRequest& stopRequest) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  workers = std::clamp<int>(workers, 1, static_cast<int>(std::max<std::size_t>(count, 1)));

  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stop{false};
  bool stopped = false;  // by the stop request
  std::exception_ptr failure;
  std::mutex mutex;
  std::condition_variable finished;
  int running = workers;

  auto worker = [&](int index) {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) break;
      // Each worker that runs out of items pushes the counter one further, so it may end above
      // `count`; `done` is the figure to report.
      const std::size_t item = next.fetch_add(1, std::memory_order_relaxed);
      if (item >= count) break;
      try {
        work(item, index);
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
      }
      done.fetch_add(1, std::memory_order_relaxed);
    }
    // The count falls under the lock the watching thread tests it with, so the last worker's
    // notice cannot slip in between its test and its wait.
    std::lock_guard lock(mutex);
    if (--running == 0) finished.notify_all();
  };

  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(workers - 1));
  for (int i = 1; i < workers; ++i) threads.emplace_back(worker, i);
  if (progress || stopRequest) {
    // The calling thread watches and reports; the first worker is a thread of its own then.
    threads.emplace_back(worker, 0);
    constexpr auto kProgressEvery = std::chrono::milliseconds(100);
    // Short, so that the run's end is seen soon after the last worker's.
    constexpr auto kStopWait = std::chrono::milliseconds(20);
    Clock::time_point nextProgress = start + kProgressEvery;
    std::unique_lock lock(mutex);
    while (running > 0) {
      if (stopRequest && !stopped) {
        // The request may wait, and a worker that fails or ends meanwhile needs this mutex.
        lock.unlock();
        if (stopRequest(kStopWait)) stopped = stop = true;
        lock.lock();
      } else {
        finished.wait_for(lock, kProgressEvery);
      }
      if (progress && (running == 0 || Clock::now() >= nextProgress)) {
        nextProgress = Clock::now() + kProgressEvery;
        const std::size_t sofar = done.load();
        lock.unlock();
        progress(sofar, count, elapsed());
        lock.lock();
      }
    }
  } else {
    worker(0);
  }
  // The workers use this function's locals by reference, so all must be joined before it returns
  // or throws.
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  return !stopped;
}

}  // namespace survey
