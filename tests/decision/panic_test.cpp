/*
 * Checks the panic machinery. catch_panic runs a body and returns the panic it caught, or nothing
 * if the body returns normally. panic and panic_any raise with a payload. The hook installed by
 * install_panic_hook logs one Error record under keepwell::decision with code, location and
 * payload; with no hook, a short report goes to standard error instead. panic_recovery_fault turns
 * a caught panic into a KW_PANIC_RECOVERY fault. Further cases cover standard exceptions, the
 * thread the hook runs on, and guard_callback.
 */
#include "decision/panic.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/async_runtime.h"
#include "common/log.h"

namespace kw::decision {
namespace {

// Builds runtime options with only the worker count set.
app::RuntimeOptions workers(unsigned n) {
  app::RuntimeOptions o;
  o.worker_count = n;
  return o;
}

// The hook and sink are set before each test. TearDown clears both, so later tests meet the
// default hook that writes to standard error.
class Panics : public ::testing::Test {
 protected:
  void SetUp() override {
    install_panic_hook();
    log::set_sink([this](const log::Record& r) { records.push_back(r); });
  }
  void TearDown() override {
    log::set_sink({});
    set_panic_hook(nullptr);
  }
  // Returns "<missing>" when the record has no field of that name.
  std::string field(const log::Record& r, const std::string& name) {
    for (const auto& f : r.fields) {
      if (f.name == name) return f.value;
    }
    return "<missing>";
  }
  std::vector<log::Record> records;
};

TEST_F(Panics, HookLogsWhereThePanicIsRaised) {
  unsigned line = 0;
  auto caught = catch_panic([&] {
    // SourceLocation::current() and panic sit on the same source line, so the captured line is the
    // one the logged location has to name.
    line = kw::decision::SourceLocation::current().line(); panic("index out of range");
  });
  ASSERT_TRUE(caught.has_value());
  EXPECT_EQ(caught->text(), "index out of range");
  ASSERT_EQ(records.size(), 1u);
  const log::Record& r = records[0];
  EXPECT_EQ(r.level, log::Level::Error);
  EXPECT_EQ(r.target, "keepwell::decision");
  EXPECT_EQ(r.message, "Keepwell panic trapped");
  EXPECT_EQ(field(r, "code"), "KW_PANIC_HOOK");
  EXPECT_EQ(field(r, "location"), "tests/decision/panic_test.cpp:" + std::to_string(line));
  EXPECT_EQ(field(r, "payload"), "index out of range");
}

// String and const char* payloads keep their text. Any other payload is logged as "non-string
// panic payload" and worded "Unknown panic payload" in the fault. The fault detail wraps that text
// between a fixed prefix and the restart advice.
TEST_F(Panics, PayloadTexts) {
  struct Opaque {};
  struct Case {
    std::any payload;
    const char* hook_text;
    const char* recovery_text;
  };
  std::vector<Case> cases;
  cases.push_back({std::any(std::string("owned text")), "owned text", "owned text"});
  cases.push_back({std::any(static_cast<const char*>("literal text")), "literal text", "literal text"});
  cases.push_back({std::any(42), "non-string panic payload", "Unknown panic payload"});
  cases.push_back({std::any(Opaque{}), "non-string panic payload", "Unknown panic payload"});
  for (const Case& c : cases) {
    // Cleared for each case so that records[0] is this case's hook record.
    records.clear();
    auto caught = catch_panic([&] { panic_any(c.payload); });
    ASSERT_TRUE(caught.has_value());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(field(records[0], "payload"), c.hook_text);
    Fault f = panic_recovery_fault(*caught);
    EXPECT_EQ(f.code, "KW_PANIC_RECOVERY");
    EXPECT_EQ(f.detail, std::string("A panic contaminated the current process: ") +
                            c.recovery_text +
                            "\n\nKeepwell recommends restart to restore a clean in-memory state.");
  }
}

// A standard exception gives its what() text and no location, and it is logged as "unknown
// location". A thrown int has no text at all, and the hook calls it a non-string payload.
TEST_F(Panics, ForeignExceptionsAreHookedWhereTheyAreCaught) {
  auto caught = catch_panic([] { throw std::out_of_range("vector::_M_range_check"); });
  ASSERT_TRUE(caught.has_value());
  EXPECT_EQ(caught->text(), "vector::_M_range_check");
  EXPECT_FALSE(caught->location.has_value());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(field(records[0], "location"), "unknown location");

  records.clear();
  caught = catch_panic([] { throw 17; });
  ASSERT_TRUE(caught.has_value());
  EXPECT_FALSE(caught->text().has_value());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(field(records[0], "payload"), "non-string panic payload");
}

// A normal return yields nothing caught, the body runs exactly once, and nothing is logged.
TEST_F(Panics, NothingCaughtWhenTheBodyReturns) {
  int ran = 0;
  EXPECT_FALSE(catch_panic([&] { ++ran; }).has_value());
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(records.empty());
}

TEST_F(Panics, PanicIsNotAStdException) {
  // Code that catches std::exception must not swallow a panic on its way to the guard.
  auto caught = catch_panic([] {
    try {
      panic("through");
    } catch (const std::exception&) {
      ADD_FAILURE() << "a panic was caught as std::exception";
    }
  });
  ASSERT_TRUE(caught.has_value());
  EXPECT_EQ(caught->text(), "through");
}

// The hook wraps panic_hook and notes which thread it runs on. The panic is raised inside block_on
// on a two-worker runtime and still reaches catch_panic on the test thread. The hook ran once, on
// the worker and not on the test thread.
TEST_F(Panics, HookRunsOnTheThreadThatPanics) {
  std::vector<std::thread::id> hook_threads;
  set_panic_hook([&](const PanicInfo& info) {
    hook_threads.push_back(std::this_thread::get_id());
    panic_hook(info);
  });
  auto rt = app::AsyncRuntime::build(workers(2));
  ASSERT_TRUE(rt.ok());
  std::thread::id worker;
  auto caught = catch_panic([&] {
    (*rt)->block_on([&] {
      worker = std::this_thread::get_id();
      panic("on a worker");
    });
  });
  ASSERT_TRUE(caught.has_value());
  EXPECT_EQ(caught->text(), "on a worker");
  ASSERT_EQ(hook_threads.size(), 1u);
  EXPECT_EQ(hook_threads[0], worker);
  EXPECT_NE(worker, std::this_thread::get_id());
}

// A null hook selects the default report: "panicked at" with file and line, plus the payload,
// written to standard error with no log record.
TEST(PanicHookDefault, BeforeInstallingThePanicGoesToStandardError) {
  set_panic_hook(nullptr);
  std::vector<log::Record> records;
  log::set_sink([&](const log::Record& r) { records.push_back(r); });
  ::testing::internal::CaptureStderr();
  auto caught = catch_panic([] { panic("early"); });
  std::string err = ::testing::internal::GetCapturedStderr();
  log::set_sink({});
  ASSERT_TRUE(caught.has_value());
  EXPECT_NE(err.find("panicked at tests/decision/panic_test.cpp:"), std::string::npos) << err;
  EXPECT_NE(err.find("early"), std::string::npos);
  EXPECT_TRUE(records.empty());
}

// The returned callable forwards its arguments to the wrapped function, so 2 and 3 give a sum of
// 5.
TEST(GuardCallback, PassesArgumentsThroughWhenNothingGoesWrong) {
  int sum = 0;
  auto handler = guard_callback([&](int a, int b) { sum = a + b; });
  handler(2, 3);
  EXPECT_EQ(sum, 5);
}

}  // namespace
}  // namespace kw::decision
