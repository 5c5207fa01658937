#pragma once
// The async run time: a pool of worker threads that takes work handed to it and that the main
// thread can wait on. Built by the entry before the application body runs, shut down after it.
// The program's own code runs on it only through the self-updater's network requests.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "common/result.h"

namespace kw::app {

struct RuntimeOptions {
  // Worker threads; 0 means one per logical processor (at least one).
  unsigned worker_count = 0;
  // Starts one worker thread. The default starts a std::thread; tests replace it to make the
  // build fail.
  std::function<std::thread(std::function<void()>)> start_thread;
};

class AsyncRuntime {
 public:
  // Builds the run time and starts its workers. The error text is the cause ("failed to spawn
  // worker thread 3: Resource temporarily unavailable").
  static Result<std::unique_ptr<AsyncRuntime>> build(RuntimeOptions options = {});

  // The run time the entry installed for the application body, or nullptr outside of it.
  static AsyncRuntime* current();
  // Installs (or, with nullptr, removes) the current run time.
  static void set_current(AsyncRuntime* runtime);

  ~AsyncRuntime();
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  // Hands `fn` to a worker; its result (or the exception it ended with, a panic included)
  // arrives through the future. After shutdown the work runs on a thread of its own.
  template <class F>
  auto spawn(F fn) -> std::future<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(fn));
    std::future<R> fut = task->get_future();
    enqueue([task] { (*task)(); });
    return fut;
  }

  // Runs `fn` on a worker and blocks the calling thread until it has finished; rethrows what it
  // threw.
  template <class F>
  auto block_on(F fn) -> std::invoke_result_t<F> {
    return spawn(std::move(fn)).get();
  }

  // Lets queued work finish, then stops and joins every worker. Idempotent.
  void shutdown();

  unsigned worker_count() const { return static_cast<unsigned>(workers_.size()); }

 private:
  AsyncRuntime() = default;
  void enqueue(std::function<void()> job);
  void worker_loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace kw::app
