// One SQLite database file behind one connection in WAL mode. Statements of
// one database run one at a time; callers may come from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/shell/services/sqlite_handles.h"

namespace kestro::shell::sql {

struct ExecuteResult {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

class Database {
 public:
  // Opens (creating when missing) the file at `path`.
  static Result<std::shared_ptr<Database>> open(const std::filesystem::path& path);

  // Runs every statement of `query` with the same positional `values`. When
  // a statement fails, the call fails with SQLite's message; a transaction
  // the query itself opened is rolled back so the file stays consistent.
  Result<ExecuteResult> execute(std::string_view query, const nlohmann::json& values);
  // Rows of every row-returning statement of `query`, as objects.
  Result<nlohmann::json> select(std::string_view query, const nlohmann::json& values);
  // Up to `length` bytes from `offset` of one TEXT or BLOB cell (table,
  // column, rowid), read without loading the whole value: a large cell is
  // read piece by piece. Empty at or past the end.
  Result<std::vector<std::uint8_t>> read_range(std::string_view table, std::string_view column, std::int64_t rowid,
                                               std::uint64_t offset, std::uint32_t length);
  // Runs `body` on the connection inside one transaction: committed when it
  // succeeds, rolled back whole when it fails, so readers see all or nothing.
  Status transaction(const std::function<Status(sqlite3*)>& body);

 private:
  explicit Database(SqliteConnection connection) : connection_(std::move(connection)) {}
  using RowSink = nlohmann::json*;  // null when rows are not wanted
  Result<ExecuteResult> run(std::string_view query, const nlohmann::json& values, RowSink rows);

  std::mutex mutex_;
  SqliteConnection connection_;
};

}  // namespace kestro::shell::sql
