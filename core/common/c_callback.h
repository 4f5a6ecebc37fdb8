// Callbacks that C code calls (libcurl, GLib, GTK, WebKit): an exception must
// never unwind through C frames (that ends the process), so each callback
// body runs shielded: an exception is logged and the callback answers its
// fallback instead.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "core/common/log.h"

namespace kestro {

inline void report_callback_failure(const char* where, const char* what) noexcept {
  try {
    log::warn(std::string(where) + " failed: " + what);
  } catch (...) {
  }
}

template <class R, class Body>
R shielded(const char* where, R fallback, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& e) {
    report_callback_failure(where, e.what());
  } catch (...) {
    report_callback_failure(where, "unknown exception");
  }
  return fallback;
}

template <class Body>
void shielded(const char* where, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const std::exception& e) {
    report_callback_failure(where, e.what());
  } catch (...) {
    report_callback_failure(where, "unknown exception");
  }
}

}  // namespace kestro
