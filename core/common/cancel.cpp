/*
 * Lets one thread ask a call on another to stop. begin files a fresh flag under the call's id,
 * CancelScope makes it the running thread's own, and cancel sets it for cancel_requested to see. A
 * mutex guards the map; the flag itself is atomic and read without the lock.
 */
#include "core/common/cancel.h"

namespace kestro {
namespace {

thread_local std::atomic<bool>* current_flag = nullptr;

}  // namespace

bool cancel_requested() { return current_flag != nullptr && current_flag->load(std::memory_order_relaxed); }

CancelScope::CancelScope(CancelFlag flag) : flag_(std::move(flag)), previous_(current_flag) {
  current_flag = flag_.get();
}

// Scopes on a thread may nest, but must end in reverse order for the outer flag to return.
CancelScope::~CancelScope() { current_flag = previous_; }

CancelFlag CallRegistry::begin(const std::string& id) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  std::lock_guard lock(mutex_);
  calls_[id] = flag;
  return flag;
}

void CallRegistry::end(const std::string& id, const CancelFlag& flag) {
  std::lock_guard lock(mutex_);
  const auto it = calls_.find(id);
  if (it != calls_.end() && it->second == flag) calls_.erase(it);
}

bool CallRegistry::cancel(const std::string& id) {
  std::lock_guard lock(mutex_);
  const auto it = calls_.find(id);
  if (it == calls_.end()) return false;
  it->second->store(true);
  return true;
}

std::size_t CallRegistry::in_flight() const {
  std::lock_guard lock(mutex_);
  return calls_.size();
}

}  // namespace kestro
