// The core's task runtime: a pool of workers for short command bodies (SQL,
// files, dialogs), a separate pool for network transfers, and an I/O context
// with its own threads for asynchronous servers such as the stream relay.
// Transfers wait on remote servers for as long as those take; keeping them
// apart means a panel that stops answering can never hold up a SQL call.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace kestro {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t blocking_workers = 8, std::size_t io_threads = 2, std::size_t transfer_workers = 64);
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Runs `work` on a blocking worker. Work queues when every worker is busy.
  void post_blocking(std::function<void()> work);

  // Runs `work` on a transfer worker (network requests, downloads).
  void post_transfer(std::function<void()> work);

  // Executor for asynchronous (non-blocking) operations.
  boost::asio::io_context& io() { return io_; }

  // Stops accepting work and joins all threads.
  void shutdown();

 private:
  boost::asio::thread_pool blocking_;
  boost::asio::thread_pool transfers_;
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> io_guard_;
  std::vector<std::thread> io_threads_;
  bool stopped_ = false;
};

}  // namespace kestro
