// A move-only owner of one C handle (file descriptor, FILE*, GError, GLib
// references…). The policy names the handle type, its empty value and how
// it is released:
//   struct FdPolicy { using Handle = int; static constexpr int empty() { return -1; }
//                     static void release(int fd) noexcept { ::close(fd); } };
#pragma once

#include <unistd.h>

#include <cstdio>
#include <utility>

namespace kestro {

template <class Policy>
class Owned {
 public:
  using Handle = typename Policy::Handle;

  Owned() noexcept = default;
  explicit Owned(Handle handle) noexcept : handle_(handle) {}  // takes it over
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : handle_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  Handle get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != Policy::empty(); }
  // Gives the handle up without releasing it.
  [[nodiscard]] Handle release() noexcept { return std::exchange(handle_, Policy::empty()); }
  void reset(Handle handle = Policy::empty()) noexcept {
    const Handle old = std::exchange(handle_, handle);
    if (old != Policy::empty()) Policy::release(old);
  }
  // For C functions that fill in a handle (GError**, int[2] pieces…): the
  // current one is released first.
  Handle* out() noexcept {
    reset();
    return &handle_;
  }

 private:
  Handle handle_ = Policy::empty();
};

struct FdPolicy {
  using Handle = int;
  static constexpr int empty() noexcept { return -1; }
  static void release(int fd) noexcept { ::close(fd); }
};
using OwnedFd = Owned<FdPolicy>;

// Closing through the owner ignores a failed flush: where written data
// matters, close with std::fclose(file.release()) and check it.
struct FilePolicy {
  using Handle = std::FILE*;
  static constexpr std::FILE* empty() noexcept { return nullptr; }
  static void release(std::FILE* file) noexcept { std::fclose(file); }
};
using OwnedFile = Owned<FilePolicy>;

}  // namespace kestro
