/*
 * Runs posted work on two Boost thread pools and asynchronous operations on threads sharing one
 * io_context, until shutdown() stops and joins them.
 */
#include "core/common/task_runtime.h"

#include <boost/asio/post.hpp>

namespace kestro {

TaskRuntime::TaskRuntime(std::size_t blocking_workers, std::size_t io_threads, std::size_t transfer_workers)
    : blocking_(blocking_workers), transfers_(transfer_workers), io_guard_(boost::asio::make_work_guard(io_)) {
  // The work guard already exists here, so run() waits for operations instead of returning at
  // once.
  for (std::size_t i = 0; i < io_threads; ++i) {
    io_threads_.emplace_back([this] { io_.run(); });
  }
}

TaskRuntime::~TaskRuntime() { shutdown(); }

void TaskRuntime::post_blocking(std::function<void()> work) { boost::asio::post(blocking_, std::move(work)); }

void TaskRuntime::post_transfer(std::function<void()> work) { boost::asio::post(transfers_, std::move(work)); }

void TaskRuntime::shutdown() {
  // Later calls do nothing, so the destructor may follow an explicit shutdown().
  if (stopped_) return;
  stopped_ = true;
  io_guard_.reset();
  io_.stop();
  for (auto& thread : io_threads_) {
    if (thread.joinable()) thread.join();
  }
  blocking_.stop();
  blocking_.join();
  transfers_.stop();
  transfers_.join();
}

}  // namespace kestro
