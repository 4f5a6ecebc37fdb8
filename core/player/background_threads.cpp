/*
 * Runs work on jthreads kept in a mutex-guarded list; each start first drops the entries whose
 * work has finished.
 */
#include "core/player/background_threads.h"

namespace kestro::player {

void BackgroundThreads::start(std::function<void(std::stop_token)> work) {
  std::lock_guard lock(mutex_);
  join_finished();
  auto done = std::make_shared<std::atomic<bool>>(false);
  threads_.push_back(Entry{done, std::jthread([work = std::move(work), done](std::stop_token token) {
                             work(token);
                             done->store(true);
                           })});
}

bool BackgroundThreads::sleep_for(std::stop_token token, std::chrono::milliseconds duration) {
  std::unique_lock lock(sleep_mutex_);
  // The predicate stays false, so only the timeout or a stop request ends the wait.
  sleep_.wait_for(lock, token, duration, [] { return false; });
  return !token.stop_requested();
}

void BackgroundThreads::stop_and_join() {
  std::list<Entry> threads;
  {
    std::lock_guard lock(mutex_);
    // Joining happens outside mutex_, because a thread blocked on it in start() could never
    // finish.
    threads.swap(threads_);
  }
  for (auto& entry : threads) entry.thread.request_stop();
  threads.clear();  // jthread joins
}

void BackgroundThreads::join_finished() {
  threads_.remove_if([](const Entry& entry) { return entry.done->load(); });
}

}  // namespace kestro::player
