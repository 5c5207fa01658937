// The window tests' guard: a warning of the QML engine, at load or later, fails the test that
// was running and names the warning.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "support/qml_harness.h"

namespace kw {
namespace {

// Two sizes that each follow the other: a binding loop as soon as the scene completes.
const char* const kBindingLoop = R"(
import QtQuick

Item {
    width: height + 1
    height: width + 1
}
)";

// A binding that reads through a property only once the test sets it to something without
// the field.
const char* const kLateTypeError = R"(
import QtQuick

Item {
    property var source: ({ "inner": { "size": 10 } })
    width: source.inner.size
}
)";

TEST(EngineWarningGuard, ABindingLoopFailsTheTestWithTheWarningsText) {
  EXPECT_NONFATAL_FAILURE(
      {
        test::QmlHarness h(test::write_qml_fixture("BindingLoop.qml", kBindingLoop));
        h.process_events();
      },
      "Binding loop detected for property \"width\"");
}

TEST(EngineWarningGuard, AWarningLongAfterTheLoadFailsTheTestToo) {
  test::QmlHarness h(test::write_qml_fixture("LateTypeError.qml", kLateTypeError));
  ASSERT_TRUE(h.loaded());
  EXPECT_EQ(h.root()->property("width").toReal(), 10.0);
  // The statement cannot name a local: it reaches the harness through a static pointer.
  static test::QmlHarness* harness = nullptr;
  harness = &h;
  EXPECT_NONFATAL_FAILURE(harness->set("source", QVariantMap{}),
                          "TypeError: Cannot read property 'size' of undefined");
}

}  // namespace
}  // namespace kw
