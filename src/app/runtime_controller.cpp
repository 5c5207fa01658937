#include "app/runtime_controller.h"

#include <exception>

namespace kw::app {

std::shared_ptr<RuntimeController> RuntimeController::create() {
  return std::shared_ptr<RuntimeController>(new RuntimeController());
}

RuntimeController::Guard::Guard(RuntimeController& owner)
    : owner_(&owner), lock_(owner.mutex_), uncaught_at_start_(std::uncaught_exceptions()) {}

RuntimeController::Guard::Guard(Guard&& other) noexcept
    : owner_(other.owner_),
      lock_(std::move(other.lock_)),
      uncaught_at_start_(other.uncaught_at_start_) {
  other.owner_ = nullptr;
}

RuntimeController::Guard::~Guard() {
  // Released while an exception unwinds through the holder: the holder ended abnormally and the
  // state it guarded may be half-changed.
  if (owner_ != nullptr && lock_.owns_lock() && std::uncaught_exceptions() > uncaught_at_start_) {
    owner_->poisoned_.store(true);
  }
}

std::optional<std::string>& RuntimeController::Guard::panel_message() {
  return owner_->panel_message_;
}

Result<RuntimeController::Guard> RuntimeController::lock() {
  Guard g(*this);
  if (poisoned_.load()) return err(kPoisonedText);  // g releases the lock
  return Result<Guard>(std::move(g));
}

bool RuntimeController::is_poisoned() const { return poisoned_.load(); }

void RuntimeController::poison_for_test() { poisoned_.store(true); }

}  // namespace kw::app
