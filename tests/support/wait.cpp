#include "support/wait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <algorithm>

namespace kw::test {

bool wait_until(const std::function<bool()>& done, const std::string& what, int timeout_ms) {
  const QDeadlineTimer deadline(timeout_ms);
  while (!done()) {
    if (deadline.hasExpired()) {
      // A last look: the events of the final wait may have brought it.
      QCoreApplication::processEvents();
      if (done()) return true;
      ADD_FAILURE() << "waited " << timeout_ms << " ms for " << what << ", in vain";
      return false;
    }
    // A short poll between looks at the condition, never a wait that an assertion relies on.
    QTest::qWait(5);
  }
  return true;
}

bool read_output_until(QProcess& process, QByteArray& seen, const QByteArray& text,
                       int timeout_ms) {
  const QDeadlineTimer deadline(timeout_ms);
  seen += process.readAll();
  while (!seen.contains(text) && !deadline.hasExpired()) {
    if (!process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 200))) &&
        process.state() == QProcess::NotRunning) {
      break;
    }
    seen += process.readAll();
  }
  seen += process.readAll();
  return seen.contains(text);
}

ManualAnimationClock::ManualAnimationClock() { install(); }

ManualAnimationClock::~ManualAnimationClock() { uninstall(); }

void ManualAnimationClock::start() {
  // Each run of the clock counts from its start, as the program's own driver does.
  now_ = 0;
  QAnimationDriver::start();
}

void ManualAnimationClock::advance_by(int ms) {
  // An animation that has just begun starts the clock through queued calls.
  wait_until([this] { return isRunning(); }, "an animation to run");
  now_ += ms;
  advance();
  QCoreApplication::processEvents();
}

}  // namespace kw::test
