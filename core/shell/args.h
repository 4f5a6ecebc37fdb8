// Decoding of a command's named arguments from the call's JSON object, with
// the failure texts the interface sees.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/common/result.h"

namespace kestro::shell {

enum class ArgType {
  Text,       // required JSON string
  OptText,    // string, null or missing
  OptI32,     // whole number in the i32 range, null or missing
  OptU32,     // whole number in the u32 range, null or missing
  OptFlag,    // true, false, null or missing
  OptNumber,  // any JSON number, null or missing
  Json,       // any JSON value except null, required
  OptJson,    // any JSON value, null or missing
};

struct ArgSpec {
  std::string key;
  ArgType type;
};

class Args {
 public:
  using Value = std::variant<std::monostate, std::string, std::int64_t, bool, double, nlohmann::json>;

  // Accessors for the declared keys. Asking for an undeclared key or the
  // wrong type is a programming error in the command table and yields the
  // empty value.
  const std::string& text(std::string_view key) const;
  std::optional<std::string> opt_text(std::string_view key) const;
  std::optional<std::int32_t> opt_i32(std::string_view key) const;
  std::optional<std::uint32_t> opt_u32(std::string_view key) const;
  std::optional<bool> opt_flag(std::string_view key) const;
  std::optional<double> opt_number(std::string_view key) const;
  const nlohmann::json& json(std::string_view key) const;  // null when absent

  void set(std::string key, Value value) { values_[std::move(key)] = std::move(value); }

 private:
  const Value* find(std::string_view key) const;
  std::map<std::string, Value, std::less<>> values_;
};

// Decodes `object` (which must be a JSON object) key by key in the order of
// `specs`; the first failing key decides the error. Unknown keys are ignored.
Result<Args> decode_args(std::string_view command, const std::vector<ArgSpec>& specs, const nlohmann::json& object);

// "invalid type: null, expected a string" and the like.
std::string describe_mismatch(const nlohmann::json& value, std::string_view expected);

}  // namespace kestro::shell
