#pragma once
// The one piece of mutable state that the application body and the vault and language handlers
// share: the optional message of the vault panel, behind a lock. The lock is poisoned when a
// holder's guard is released while an exception (a panic) unwinds through it; every later lock
// then fails with the lock's error text, and its caller turns that into a fault.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/result.h"

namespace kw::app {

class RuntimeController {
 public:
  // The error text of a poisoned lock.
  static constexpr const char* kPoisonedText = "poisoned lock: another task failed inside";

  // Shared between the body and the handlers of submit_passphrase, lock_vault, change_locale.
  static std::shared_ptr<RuntimeController> create();

  // Access to the state while the lock is held.
  class Guard {
   public:
    Guard(Guard&& other) noexcept;
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    ~Guard();

    std::optional<std::string>& panel_message();

   private:
    friend class RuntimeController;
    explicit Guard(RuntimeController& owner);
    RuntimeController* owner_;
    std::unique_lock<std::mutex> lock_;
    int uncaught_at_start_;
  };

  // Takes the lock (waits while another holder has it). Fails with kPoisonedText when an earlier
  // holder ended abnormally; the lock is not held then.
  Result<Guard> lock();

  bool is_poisoned() const;

  // Tests: poison the lock as a holder ending abnormally does.
  void poison_for_test();

  RuntimeController(const RuntimeController&) = delete;
  RuntimeController& operator=(const RuntimeController&) = delete;

 private:
  RuntimeController() = default;
  mutable std::mutex mutex_;
  std::optional<std::string> panel_message_;
  std::atomic<bool> poisoned_{false};
};

using RuntimeControllerRef = std::shared_ptr<RuntimeController>;

}  // namespace kw::app
