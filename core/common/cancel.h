// Cancelling a command call the page has given up on. The bridge registers
// each task call that carries an id; a later cancel sets the call's flag,
// and whatever the call is waiting for (a transfer, a child process) checks
// the flag of the thread it runs on and ends early.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kestro {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

// True when the call running on this thread has been cancelled.
bool cancel_requested();

// Makes `flag` the current thread's for as long as the scope lives.
class CancelScope {
 public:
  explicit CancelScope(CancelFlag flag);
  ~CancelScope();
  CancelScope(const CancelScope&) = delete;
  CancelScope& operator=(const CancelScope&) = delete;

 private:
  CancelFlag flag_;
  std::atomic<bool>* previous_;
};

// The calls in flight that the page may cancel, by the id it gave them.
class CallRegistry {
 public:
  // A fresh flag for the call `id`; an id already in flight gets a flag of
  // its own, and only the newest can be cancelled.
  CancelFlag begin(const std::string& id);
  // Forgets the call, unless a newer call took its id meanwhile.
  void end(const std::string& id, const CancelFlag& flag);
  // Sets the call's flag; false when no call has that id (it ended already).
  bool cancel(const std::string& id);
  std::size_t in_flight() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, CancelFlag> calls_;
};

}  // namespace kestro
