// How the SQL facility's JSON values meet SQLite: which argument each
// statement parameter takes, how a JSON value is bound, and how a column
// value becomes JSON.
//
// Parameters are positional: `$1`, `$2`, … (and `?NNN`) name the first,
// second, … argument wherever they appear (also out of order or repeated);
// bare `?` marks take the arguments in order. A statement uses one style or
// the other. Named parameters (`:name`, `@name`, `$name`) are refused.
//
// Column values: INTEGER → number, REAL → number, TEXT → string,
// NULL → null, BLOB → array of byte values (0–255).
// Bound values: null → NULL, true/false → 1/0, integers → INTEGER,
// fractions → REAL, strings → TEXT, arrays and objects → their JSON text.
#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/common/result.h"

namespace kestro::shell::sql {

// For each parameter slot 1..n (given by its name as SQLite reports it,
// nullptr for a bare "?"), the zero-based index of the argument it takes.
Result<std::vector<std::size_t>> argument_indices(const std::vector<const char*>& parameter_names);

// Binds every parameter of `stmt` from `values` (a JSON array).
Status bind_arguments(sqlite3_stmt* stmt, const nlohmann::json& values);

// The current row of `stmt` as an object keyed by column name.
nlohmann::json row_object(sqlite3_stmt* stmt);

}  // namespace kestro::shell::sql
