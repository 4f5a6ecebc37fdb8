// Threads that belong to an owner object: each can sleep in a way the owner
// can interrupt, and the owner's destruction stops and joins them all.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace kestro::player {

class BackgroundThreads {
 public:
  BackgroundThreads() = default;
  ~BackgroundThreads() { stop_and_join(); }
  BackgroundThreads(const BackgroundThreads&) = delete;
  BackgroundThreads& operator=(const BackgroundThreads&) = delete;

  void start(std::function<void(std::stop_token)> work);
  // Sleeps for `duration`; false when the owner is stopping.
  bool sleep_for(std::stop_token token, std::chrono::milliseconds duration);
  void stop_and_join();

 private:
  struct Entry {
    std::shared_ptr<std::atomic<bool>> done;
    std::jthread thread;
  };
  void join_finished();  // with mutex_ held

  std::mutex mutex_;
  std::list<Entry> threads_;
  std::mutex sleep_mutex_;
  std::condition_variable_any sleep_;
};

}  // namespace kestro::player
