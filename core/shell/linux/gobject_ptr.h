// Move-only owners for GLib objects.
#pragma once

#include <glib-object.h>

#include <utility>

namespace kestro::shell::linux_backend {

// Owns one reference of a GObject. Copying is forbidden, since two owners of one reference would
// drop it twice.
template <class T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  explicit GObjectPtr(T* object) : object_(object) {}  // takes the reference
  ~GObjectPtr() { reset(); }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    // Without this test, moving an object onto itself would first release what it holds.
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  void reset() {
    // The pointer is cleared before the unref, so code run by the object's disposal finds this
    // owner already empty.
    if (object_ != nullptr) g_object_unref(std::exchange(object_, nullptr));
  }
  // Borrowed: the caller takes no reference.
  T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

}  // namespace kestro::shell::linux_backend
