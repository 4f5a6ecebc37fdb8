// The hand-off of body chunks from an upstream transfer (a blocking worker)
// to the connection that writes them to the web view. At most a fixed
// number of bytes wait in between: when the web view reads slowly, push()
// blocks and the upstream read slows down with it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace kestro::proxy {

class RelayPipe {
 public:
  enum class Push {
    Queued,
    QueuedWakeWriter,  // the writer is idle and must be told
    Cancelled,         // the web view is gone: stop the transfer
  };

  explicit RelayPipe(std::size_t max_waiting_bytes) : limit_(max_waiting_bytes) {}

  // Producer. Blocks while the limit is reached and the pipe is open.
  Push push(std::string chunk);

  // Writer. Takes every waiting chunk; an empty result marks the writer
  // idle, so that the next push asks for a wake-up.
  std::vector<std::string> take();
  // Writer. `bytes` taken earlier have been written; frees their room.
  void release(std::size_t bytes);

  // Either side: no more chunks are accepted and a blocked push returns.
  void cancel();
  bool cancelled() const;

  std::size_t waiting_bytes() const;

 private:
  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::deque<std::string> chunks_;
  std::size_t held_ = 0;  // pushed, not yet released
  bool writer_idle_ = true;
  bool cancelled_ = false;
};

}  // namespace kestro::proxy
