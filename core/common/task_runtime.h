// The core's task runtime: a pool of workers for command bodies (which may
// block on the network or the disk) and an I/O context with its own threads
// for asynchronous servers such as the stream relay.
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
  explicit TaskRuntime(std::size_t blocking_workers = 32, std::size_t io_threads = 2);
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Runs `work` on a blocking worker. Work queues when every worker is busy.
  void post_blocking(std::function<void()> work);

  // Executor for asynchronous (non-blocking) operations.
  boost::asio::io_context& io() { return io_; }

  // Stops accepting work and joins all threads.
  void shutdown();

 private:
  boost::asio::thread_pool blocking_;
  boost::asio::io_context io_;
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> io_guard_;
  std::vector<std::thread> io_threads_;
  bool stopped_ = false;
};

}  // namespace kestro
