// Owners of GLib handles (see core/common/owned.h).
#pragma once

#include <glib-object.h>

#include <string>

#include "core/common/owned.h"

namespace kestro::shell::linux_backend {

// Releasing drops one reference, so the owner must be given a reference that is its to drop. An
// object merely borrowed from GTK must not be wrapped without taking a reference first.
template <class T>
struct GObjectPolicy {
  using Handle = T*;
  static constexpr T* empty() noexcept { return nullptr; }
  static void release(T* object) noexcept { g_object_unref(object); }
};
// Holds one reference of a GObject.
template <class T>
using GObjectPtr = Owned<GObjectPolicy<T>>;

// For the error a GLib call sets through its last parameter. An empty owner after the call means
// that no error was set.
struct GErrorPolicy {
  using Handle = GError*;
  static constexpr GError* empty() noexcept { return nullptr; }
  static void release(GError* error) noexcept { g_error_free(error); }
};
using OwnedError = Owned<GErrorPolicy>;

// Its message, or `fallback` when the call set none.
inline std::string message_of(const OwnedError& error, const char* fallback = "unknown error") {
  // The text is copied, so it outlives the error.
  return error ? error.get()->message : fallback;
}

// A new variant starts with a floating reference; it has to be sunk before an owner takes it, or
// the first function that consumes it takes that reference away.
struct GVariantPolicy {
  using Handle = GVariant*;
  static constexpr GVariant* empty() noexcept { return nullptr; }
  static void release(GVariant* value) noexcept { g_variant_unref(value); }
};
using OwnedVariant = Owned<GVariantPolicy>;

// GBytes is counted but is no GObject, hence its own unref.
struct GBytesPolicy {
  using Handle = GBytes*;
  static constexpr GBytes* empty() noexcept { return nullptr; }
  static void release(GBytes* bytes) noexcept { g_bytes_unref(bytes); }
};
using OwnedBytes = Owned<GBytesPolicy>;

// Text that GLib hands over to be freed with g_free.
struct GCharsPolicy {
  using Handle = gchar*;
  static constexpr gchar* empty() noexcept { return nullptr; }
  static void release(gchar* text) noexcept { g_free(text); }
};
using OwnedChars = Owned<GCharsPolicy>;

// Frees the strings as well as the array, so no element may be kept after the owner is gone.
struct GStrvPolicy {
  using Handle = gchar**;
  static constexpr gchar** empty() noexcept { return nullptr; }
  static void release(gchar** list) noexcept { g_strfreev(list); }
};
using OwnedStrv = Owned<GStrvPolicy>;

}  // namespace kestro::shell::linux_backend
