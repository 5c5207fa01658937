#pragma once
// Waiting in tests: for a condition, never for a fixed time. A machine under load (sanitizers,
// many test programs at once) may take far longer than usual for an animation, a timer, a
// socket or a child process, so the deadline is generous; a test that passes waits only as
// long as the condition takes.

#include <QAnimationDriver>
#include <QByteArray>
#include <QProcess>
#include <functional>
#include <string>

namespace kw::test {

inline constexpr int kWaitMs = 20000;

// Processes events until `done` holds. When `timeout_ms` passes first, fails the running test
// saying it waited for `what`, and returns false.
bool wait_until(const std::function<bool()>& done, const std::string& what,
                int timeout_ms = kWaitMs);

// Reads the output of `process` into `seen` until it holds `text`, the process ends or the
// deadline passes; true when `text` was seen.
bool read_output_until(QProcess& process, QByteArray& seen, const QByteArray& text,
                       int timeout_ms = kWaitMs);

// While alive, animations move only when the test advances this clock: a frame in the middle
// of an animation is seen however slowly the machine runs.
class ManualAnimationClock final : public QAnimationDriver {
 public:
  ManualAnimationClock();
  ~ManualAnimationClock() override;
  ManualAnimationClock(const ManualAnimationClock&) = delete;
  ManualAnimationClock& operator=(const ManualAnimationClock&) = delete;

  // Moves the running animations `ms` forward (waiting for one to run), then processes the
  // events that follow.
  void advance_by(int ms);
  qint64 elapsed() const override { return now_; }

 protected:
  void start() override;

 private:
  qint64 now_ = 0;
};

}  // namespace kw::test
