/*
 * Tests AsyncRuntime end to end: building with a worker count or the default, running work through
 * block_on and spawn, passing a thrown exception back to the waiter, draining queued work on
 * shutdown, failing the build when a thread cannot start, and the process-wide current runtime
 * pointer.
 */
#include "app/async_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace kw::app {
namespace {

// Options that differ from the defaults only in the number of workers.
app::RuntimeOptions workers(unsigned n) {
  app::RuntimeOptions o;
  o.worker_count = n;
  return o;
}

TEST(AsyncRuntime, RunsWorkOnWorkersThatTheCallerWaitsFor) {
  auto rt = AsyncRuntime::build(workers(3));
  ASSERT_TRUE(rt.ok());
  EXPECT_EQ((*rt)->worker_count(), 3u);
  const auto main_id = std::this_thread::get_id();
  EXPECT_NE((*rt)->block_on([] { return std::this_thread::get_id(); }), main_id);

  std::vector<std::future<int>> futures;
  for (int i = 0; i < 50; ++i) futures.push_back((*rt)->spawn([i] { return i * i; }));
  int sum = 0;
  for (auto& f : futures) sum += f.get();
  // The sum of i*i for i from 0 to 49 is 49 × 50 × 99 / 6 = 40425, so every spawned task ran
  // exactly once.
  EXPECT_EQ(sum, 40425);
}

TEST(AsyncRuntime, DefaultIsOneWorkerPerLogicalProcessor) {
  auto rt = AsyncRuntime::build();
  ASSERT_TRUE(rt.ok());
  // hardware_concurrency may report 0 when unknown, so at least one worker is expected.
  unsigned expected = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ((*rt)->worker_count(), expected);
}

TEST(AsyncRuntime, WhatTheWorkThrowsReachesTheWaiter) {
  auto rt = AsyncRuntime::build(workers(1));
  ASSERT_TRUE(rt.ok());
  EXPECT_THROW((*rt)->block_on([]() -> int { throw std::runtime_error("boom"); }),
               std::runtime_error);
  // The worker survived.
  EXPECT_EQ((*rt)->block_on([] { return 7; }), 7);
}

TEST(AsyncRuntime, ShutdownFinishesQueuedWorkAndJoins) {
  auto rt = AsyncRuntime::build(workers(2));
  ASSERT_TRUE(rt.ok());
  std::atomic<int> done{0};
  for (int i = 0; i < 20; ++i) {
    (void)(*rt)->spawn([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++done;
    });
  }
  (*rt)->shutdown();
  EXPECT_EQ(done.load(), 20);
  // After shutdown the runtime reports no workers, since all of them were joined.
  EXPECT_EQ((*rt)->worker_count(), 0u);
  (*rt)->shutdown();  // again: nothing happens
}

TEST(AsyncRuntime, BuildFailsWhenAWorkerCannotStart) {
  std::atomic<int> started{0};
  RuntimeOptions opts;
  opts.worker_count = 4;
  opts.start_thread = [&](std::function<void()> fn) -> std::thread {
    // The first two calls start threads and the third throws, so the error names worker 2 in
    // zero-based counting.
    if (started == 2) throw std::system_error(EAGAIN, std::generic_category(), "no more threads");
    ++started;
    return std::thread(std::move(fn));
  };
  auto rt = AsyncRuntime::build(opts);
  ASSERT_FALSE(rt.ok());
  // rfind with position 0 checks that the error starts with this text; anything after it is
  // allowed.
  EXPECT_EQ(rt.error().rfind("failed to spawn worker thread 2: no more threads", 0), 0u) << rt.error();
}

TEST(AsyncRuntime, CurrentIsWhatTheEntryInstalled) {
  EXPECT_EQ(AsyncRuntime::current(), nullptr);
  auto rt = AsyncRuntime::build(workers(1));
  ASSERT_TRUE(rt.ok());
  AsyncRuntime::set_current(rt->get());
  EXPECT_EQ(AsyncRuntime::current(), rt->get());
  // The test expects destroying the runtime through its owning pointer to clear the installed
  // current pointer.
  rt->reset();
  EXPECT_EQ(AsyncRuntime::current(), nullptr);
}

}  // namespace
}  // namespace kw::app
