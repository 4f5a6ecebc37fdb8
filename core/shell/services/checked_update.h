// The installer that download_update wrote and checked against its
// signature: the one file open_update hands to the system.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

namespace kestro::shell {

class CheckedUpdate {
 public:
  void set(std::filesystem::path file) {
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
  }
  std::optional<std::filesystem::path> get() const {
    std::lock_guard lock(mutex_);
    return file_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> file_;
};

}  // namespace kestro::shell
