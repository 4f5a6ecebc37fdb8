/*
 * Passes chunks between two threads under one mutex. Bytes count as held from push until release,
 * not until take, so chunks still being written keep the producer waiting.
 */
#include "core/proxy/relay_pipe.h"

namespace kestro::proxy {

RelayPipe::Push RelayPipe::push(std::string chunk) {
  std::unique_lock lock(mutex_);
  // Admits a chunk whenever held_ is below the limit, whatever its size: with a limit of 100 and
  // 90 held, a 50-byte chunk makes 140, and the next push waits until release brings it below 100.
  room_.wait(lock, [&] { return cancelled_ || held_ < limit_; });
  if (cancelled_) return Push::Cancelled;
  held_ += chunk.size();
  chunks_.push_back(std::move(chunk));
  if (writer_idle_) {
    writer_idle_ = false;
    return Push::QueuedWakeWriter;
  }
  return Push::Queued;
}

std::vector<std::string> RelayPipe::take() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(chunks_.size());
  for (auto& chunk : chunks_) out.push_back(std::move(chunk));
  chunks_.clear();
  writer_idle_ = out.empty();
  return out;
}

void RelayPipe::release(std::size_t bytes) {
  {
    std::lock_guard lock(mutex_);
    held_ = bytes > held_ ? 0 : held_ - bytes;
  }
  room_.notify_all();
}

void RelayPipe::cancel() {
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    chunks_.clear();
  }
  room_.notify_all();
}

bool RelayPipe::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

std::size_t RelayPipe::waiting_bytes() const {
  std::lock_guard lock(mutex_);
  return held_;
}

}  // namespace kestro::proxy
