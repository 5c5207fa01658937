/*
 * A pool of worker threads drains one shared job queue guarded by a single mutex and condition
 * variable. build starts the workers, enqueue adds jobs, and shutdown sets stopping_, wakes every
 * worker and joins them once the queue is empty. A process-wide pointer, set by set_current and
 * cleared by the destructor only while it still names this runtime, lets other code find the pool.
 * Jobs enqueued after shutdown are not dropped but run on detached threads.
 */
#include "app/async_runtime.h"

#include <atomic>
#include <system_error>

namespace kw::app {
namespace {

std::atomic<AsyncRuntime*> g_current{nullptr};

}  // namespace

Result<std::unique_ptr<AsyncRuntime>> AsyncRuntime::build(RuntimeOptions options) {
  unsigned count = options.worker_count;
  // Zero asks for one worker per hardware thread; hardware_concurrency may itself report 0, hence
  // the fallback to 1.
  if (count == 0) count = std::thread::hardware_concurrency();
  if (count == 0) count = 1;
  if (!options.start_thread) {
    // Without a supplied starter each worker is a plain std::thread.
    options.start_thread = [](std::function<void()> fn) { return std::thread(std::move(fn)); };
  }
  std::unique_ptr<AsyncRuntime> rt(new AsyncRuntime());
  rt->workers_.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    try {
      // Workers capture the raw pointer, which stays valid because the object lives on the heap
      // and moves only as the unique_ptr.
      rt->workers_.push_back(options.start_thread([raw = rt.get()] { raw->worker_loop(); }));
    } catch (const std::system_error& e) {
      // A failed spawn stops and joins the workers already started before the error returns, so
      // none outlives the runtime.
      rt->shutdown();
      return err("failed to spawn worker thread " + std::to_string(i) + ": " + e.what());
    } catch (const std::exception& e) {
      rt->shutdown();
      return err("failed to spawn worker thread " + std::to_string(i) + ": " + e.what());
    }
  }
  return rt;
}

AsyncRuntime* AsyncRuntime::current() { return g_current.load(); }
void AsyncRuntime::set_current(AsyncRuntime* runtime) { g_current.store(runtime); }

AsyncRuntime::~AsyncRuntime() {
  shutdown();
  AsyncRuntime* self = this;
  // Clears the shared pointer only if it points at this object, leaving any other registered
  // runtime in place.
  g_current.compare_exchange_strong(self, nullptr);
}

void AsyncRuntime::enqueue(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      queue_.push_back(std::move(job));
      wake_.notify_one();
      return;
    }
  }
  // Shut down already: the work still runs, on a thread of its own.
  std::thread(std::move(job)).detach();
}

void AsyncRuntime::worker_loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // After stopping_ is set, workers still drain remaining jobs, so shutdown's joins return
      // only once queued work has run.
      if (queue_.empty()) return;  // stopping, and nothing left
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();  // packaged tasks keep what the work throws for its future
  }
}

void AsyncRuntime::shutdown() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : workers_) {
    if (t.joinable()) t.join();
  }
  workers_.clear();
}

}  // namespace kw::app
