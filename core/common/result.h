// Errors are values: a Result holds either a value or the exact text the
// caller will show. Nothing in the core throws across a module boundary.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kestro {

struct Error {
  std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

struct Unit {};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace kestro
