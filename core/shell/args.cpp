/*
 * Turns the JSON arguments of one command call into typed values that the command's body reads by
 * key. decode_args walks the declared specs, decode_one converts each key that is present into a
 * variant value, and the Args accessors later read that value back. Bad input is reported while
 * decoding, and the first failure ends it. The accessors report nothing: a key that is missing,
 * null or held as another alternative gives the empty value, so decode_one and the accessors must
 * agree on the alternative used for each ArgType.
 */
#include "core/shell/args.h"

#include <cmath>
#include <limits>

namespace kestro::shell {
namespace {

using nlohmann::json;

// Scalars are shown with their content, arrays and objects only by kind, so a large structure is
// not echoed back in the failure text.
std::string describe_unexpected(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case json::value_t::string:
      return "string " + value.dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "unexpected value";
  }
}

// Whole numbers: JSON integers within [min, max]. A fraction is a type
// mismatch, an integer outside the range an invalid value.
Result<std::int64_t> decode_whole(const json& value, std::int64_t min, std::int64_t max, std::string_view expected) {
  // This test must come before is_number_integer, which is also true for unsigned values:
  // 18446744073709551615 read as int64 would turn negative. A check against min is not needed here
  // because both callers pass a min of zero or less. For u32, 4294967296 is refused here and -1 in
  // the branch below.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(max)) {
      return fail("invalid value: integer `" + std::to_string(v) + "`, expected " + std::string(expected));
    }
    return static_cast<std::int64_t>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < min || v > max) {
      return fail("invalid value: integer `" + std::to_string(v) + "`, expected " + std::string(expected));
    }
    return v;
  }
  return fail(describe_mismatch(value, expected));
}

Result<Args::Value> decode_one(ArgType type, const json& value) {
  const bool absent_ok = type != ArgType::Text && type != ArgType::Json;
  // Null becomes the empty alternative, which no accessor looks for, so it reads the same as a
  // missing key.
  if (value.is_null() && absent_ok) return Args::Value{};
  switch (type) {
    case ArgType::Text:
    case ArgType::OptText:
      if (!value.is_string()) return fail(describe_mismatch(value, "a string"));
      return Args::Value{value.get<std::string>()};
    case ArgType::OptI32: {
      auto v = decode_whole(value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                            "i32");
      if (!v) return fail(v.error());
      return Args::Value{v.value()};
    }
    case ArgType::OptU32: {
      auto v = decode_whole(value, 0, std::numeric_limits<std::uint32_t>::max(), "u32");
      if (!v) return fail(v.error());
      return Args::Value{v.value()};
    }
    case ArgType::OptFlag:
      if (!value.is_boolean()) return fail(describe_mismatch(value, "a boolean"));
      return Args::Value{value.get<bool>()};
    case ArgType::OptNumber:
      // Integers pass as well and are stored as double, so 3 is read back as 3.0 by opt_number.
      if (!value.is_number()) return fail(describe_mismatch(value, "f64"));
      return Args::Value{value.get<double>()};
    case ArgType::Json:
      if (value.is_null()) return fail(describe_mismatch(value, "any value"));
      return Args::Value{value};
    case ArgType::OptJson:
      return Args::Value{value};
  }
  return fail("unknown argument type");
}

}  // namespace

std::string describe_mismatch(const json& value, std::string_view expected) {
  return "invalid type: " + describe_unexpected(value) + ", expected " + std::string(expected);
}

Result<Args> decode_args(std::string_view command, const std::vector<ArgSpec>& specs, const json& object) {
  Args args;
  for (const auto& spec : specs) {
    // Puts the key and command in front of the reason: null for a Text key `url` of a command
    // `open` gives "invalid args `url` for command `open`: invalid type: null, expected a string".
    auto invalid = [&](const std::string& reason) {
      return fail("invalid args `" + spec.key + "` for command `" + std::string(command) + "`: " + reason);
    };
    const auto it = object.find(spec.key);
    if (it == object.end()) {
      if (spec.type == ArgType::Text || spec.type == ArgType::Json) {
        return invalid("command " + std::string(command) + " missing required key " + spec.key);
      }
      continue;
    }
    auto decoded = decode_one(spec.type, *it);
    if (!decoded) return invalid(decoded.error());
    args.set(spec.key, std::move(decoded.value()));
  }
  return args;
}

const Args::Value* Args::find(std::string_view key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

// The fallback is static because a reference is returned and must stay valid after the call. An
// absent key and an empty string look alike here; opt_text keeps them apart.
const std::string& Args::text(std::string_view key) const {
  static const std::string empty;
  const auto* v = find(key);
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : empty;
}

std::optional<std::string> Args::opt_text(std::string_view key) const {
  const auto* v = find(key);
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? std::optional<std::string>(*s) : std::nullopt;
}

// The cast keeps the value because decode_one has already limited it to the i32 range. Both
// whole-number types are stored as int64, so this holds only for a key declared OptI32.
std::optional<std::int32_t> Args::opt_i32(std::string_view key) const {
  const auto* v = find(key);
  const auto* n = v ? std::get_if<std::int64_t>(v) : nullptr;
  return n ? std::optional<std::int32_t>(static_cast<std::int32_t>(*n)) : std::nullopt;
}

std::optional<std::uint32_t> Args::opt_u32(std::string_view key) const {
  const auto* v = find(key);
  const auto* n = v ? std::get_if<std::int64_t>(v) : nullptr;
  return n ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(*n)) : std::nullopt;
}

std::optional<bool> Args::opt_flag(std::string_view key) const {
  const auto* v = find(key);
  const auto* b = v ? std::get_if<bool>(v) : nullptr;
  return b ? std::optional<bool>(*b) : std::nullopt;
}

std::optional<double> Args::opt_number(std::string_view key) const {
  const auto* v = find(key);
  const auto* d = v ? std::get_if<double>(v) : nullptr;
  return d ? std::optional<double>(*d) : std::nullopt;
}

const nlohmann::json& Args::json(std::string_view key) const {
  static const nlohmann::json null_value;
  const auto* v = find(key);
  const auto* j = v ? std::get_if<nlohmann::json>(v) : nullptr;
  return j ? *j : null_value;
}

}  // namespace kestro::shell
