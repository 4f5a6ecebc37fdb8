/*
 * Carries values between JSON and prepared SQLite statements. For binding, the statement's
 * parameter names are collected, each is turned into a position in the caller's array, and the
 * JSON type found there picks the sqlite3_bind call. Reading goes the other way and takes the row
 * the statement currently stands on, so it must have been stepped first. SQLite counts parameter
 * slots from 1, the vectors and JSON arrays here from 0.
 */
#include "core/shell/services/sql_values.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

namespace kestro::shell::sql {
namespace {

using nlohmann::json;

// "$12" or "?12" → 12; anything else → 0.
std::size_t number_after_prefix(std::string_view name) {
  if (name.size() < 2) return 0;
  std::size_t n = 0;
  const auto* begin = name.data() + 1;
  const auto* end = name.data() + name.size();
  const auto [ptr, ec] = std::from_chars(begin, end, n);
  // The digits must fill the whole name, so "$1a" gives 0, as does a number too large for size_t.
  // "$0" parses to 0 and is therefore refused by the caller too.
  return (ec == std::errc() && ptr == end) ? n : 0;
}

int bind_one(sqlite3_stmt* stmt, int slot, const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return sqlite3_bind_null(stmt, slot);
    case json::value_t::boolean:
      return sqlite3_bind_int(stmt, slot, value.get<bool>() ? 1 : 0);
    case json::value_t::number_integer:
      return sqlite3_bind_int64(stmt, slot, value.get<std::int64_t>());
    case json::value_t::number_unsigned: {
      const auto v = value.get<std::uint64_t>();
      // SQLite integers are signed 64-bit. 9223372036854775807 still binds as INTEGER; one more
      // goes in as REAL and may lose its last digits.
      if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return sqlite3_bind_int64(stmt, slot, static_cast<std::int64_t>(v));
      }
      return sqlite3_bind_double(stmt, slot, static_cast<double>(v));
    }
    case json::value_t::number_float:
      return sqlite3_bind_double(stmt, slot, value.get<double>());
    case json::value_t::string: {
      const auto& text = value.get_ref<const std::string&>();
      return sqlite3_bind_text64(stmt, slot, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    default: {
      // Invalid UTF-8 inside the value is replaced rather than making dump throw. The text is a
      // local, so SQLITE_TRANSIENT is needed to have SQLite copy it before it goes away.
      const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
      return sqlite3_bind_text64(stmt, slot, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  }
}

}  // namespace

// For SQLite "$2" is just a name and takes the next free slot: in "$2, $1" slot 1 is named "$2"
// and gets index 1, slot 2 gets index 0. "?3" alone makes three slots, the first two nameless, so
// three values are needed.
Result<std::vector<std::size_t>> argument_indices(const std::vector<const char*>& parameter_names) {
  std::vector<std::size_t> indices;
  indices.reserve(parameter_names.size());
  for (std::size_t slot = 0; slot < parameter_names.size(); ++slot) {
    const char* name = parameter_names[slot];
    if (name == nullptr) {
      // A bare "?": SQLite already numbered it one past the highest slot.
      indices.push_back(slot);
      continue;
    }
    const std::string_view text(name);
    const std::size_t n = (text[0] == '$' || text[0] == '?') ? number_after_prefix(text) : 0;
    if (n == 0) return fail("unsupported parameter " + std::string(text) + ": use $1, $2, … or ?");
    indices.push_back(n - 1);
  }
  return indices;
}

Status bind_arguments(sqlite3_stmt* stmt, const json& values) {
  const int count = sqlite3_bind_parameter_count(stmt);
  std::vector<const char*> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int slot = 1; slot <= count; ++slot) names.push_back(sqlite3_bind_parameter_name(stmt, slot));
  auto indices = argument_indices(names);
  if (!indices) return fail(indices.error());
  // Anything but an array counts as no arguments, which is enough for a statement without
  // parameters. Surplus values are ignored.
  const std::size_t available = values.is_array() ? values.size() : 0;
  for (int slot = 1; slot <= count; ++slot) {
    const std::size_t index = indices.value()[static_cast<std::size_t>(slot - 1)];
    if (index >= available) {
      return fail("missing value for parameter " + std::to_string(index + 1) + " (" + std::to_string(available) +
                  " given)");
    }
    if (bind_one(stmt, slot, values[index]) != SQLITE_OK) {
      return fail(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    }
  }
  return ok_status();
}

json row_object(sqlite3_stmt* stmt) {
  json row = json::object();
  const int columns = sqlite3_column_count(stmt);
  for (int i = 0; i < columns; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    // Columns with the same name share one key, so the last one wins: "SELECT a.id, b.id" may
    // leave a single "id".
    json& cell = row[name != nullptr ? name : ""];
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_INTEGER:
        cell = static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
        break;
      case SQLITE_FLOAT:
        cell = sqlite3_column_double(stmt, i);
        break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        // The length is asked for after the text, since fetching the text may convert it and
        // change its size. An explicit length also keeps embedded zero bytes.
        cell = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
        break;
      }
      case SQLITE_BLOB: {
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
        cell = json::array();
        for (std::size_t b = 0; b < size; ++b) cell.push_back(bytes[b]);
        break;
      }
      default:
        cell = nullptr;
        break;
    }
  }
  return row;
}

}  // namespace kestro::shell::sql
