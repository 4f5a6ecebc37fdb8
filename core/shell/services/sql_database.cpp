/*
 * Runs SQL on a single SQLite connection. open configures the connection; execute and select both
 * go through run, which works through a query statement by statement, while transaction lends the
 * raw connection to a caller's function and read_range reads part of one cell. These paths hold
 * the mutex from start to end, as the connection is opened without SQLite's own locking. The mutex
 * is not recursive, so a transaction body must work with the handle it receives and not call back
 * into the same Database.
 */
#include "core/shell/services/sql_database.h"

#include <algorithm>

#include "core/shell/services/sql_values.h"

namespace kestro::shell::sql {
namespace {

constexpr int kBusyTimeoutMs = 5000;

Status exec_plain(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The text is copied before the buffer is freed. SQLite may give no message, and the
    // connection's last error then stands in.
    std::string text = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return fail(std::move(text));
  }
  return ok_status();
}

}  // namespace

Result<std::shared_ptr<Database>> Database::open(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // Takes over the handle before the result is checked, because SQLite usually hands one out even
  // when opening fails, and it must still be closed.
  SqliteConnection connection(raw);
  if (rc != SQLITE_OK) {
    return fail(raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  }
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  sqlite3_extended_result_codes(raw, 1);
  // foreign_keys applies to the connection and is not stored in the file, so it has to be set at
  // every open.
  for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON"}) {
    if (auto status = exec_plain(raw, pragma); !status) return fail(status.error());
  }
  return std::shared_ptr<Database>(new Database(std::move(connection)));
}

Result<ExecuteResult> Database::execute(std::string_view query, const nlohmann::json& values) {
  return run(query, values, nullptr);
}

Result<nlohmann::json> Database::select(std::string_view query, const nlohmann::json& values) {
  nlohmann::json rows = nlohmann::json::array();
  auto result = run(query, values, &rows);
  if (!result) return fail(result.error());
  return rows;
}

Result<ExecuteResult> Database::run(std::string_view query, const nlohmann::json& values, RowSink rows) {
  std::lock_guard lock(mutex_);
  sqlite3* db = connection_.get();
  // Tells a transaction opened by this query from one left open by an earlier call. Only the
  // former is rolled back on failure; the latter stays with whoever began it.
  const bool was_autocommit = sqlite3_get_autocommit(db) != 0;
  auto failed = [&](std::string message) -> Result<ExecuteResult> {
    // Leave no transaction behind that this query opened and could not end.
    if (was_autocommit && sqlite3_get_autocommit(db) == 0) exec_plain(db, "ROLLBACK");
    return fail(std::move(message));
  };

  ExecuteResult result;
  const char* cursor = query.data();
  const char* end = query.data() + query.size();
  while (cursor < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // Compiles just the first statement and sets `tail` to the text after it, which the next round
    // starts from.
    if (sqlite3_prepare_v2(db, cursor, static_cast<int>(end - cursor), &raw, &tail) != SQLITE_OK) {
      return failed(sqlite3_errmsg(db));
    }
    SqliteStatement stmt(raw);
    cursor = tail;
    if (stmt.get() == nullptr) continue;  // whitespace or a comment
    if (auto bound = bind_arguments(stmt.get(), values); !bound) return failed(bound.error());
    // sqlite3_changes64 keeps the count of the last INSERT, UPDATE or
    // DELETE; a statement that changed no row (DDL) must not repeat it.
    const sqlite3_int64 total_before = sqlite3_total_changes64(db);
    int rc = SQLITE_ROW;
    // Steps to the end even when rows are not wanted, so a statement that returns rows still
    // completes its work.
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      if (rows != nullptr) rows->push_back(row_object(stmt.get()));
    }
    if (rc != SQLITE_DONE) return failed(sqlite3_errmsg(db));
    // For an INSERT of 3 rows followed by CREATE TABLE, the total moves only for the first, so the
    // sum is 3 and not 6.
    if (sqlite3_total_changes64(db) != total_before) result.rows_affected += sqlite3_changes64(db);
  }
  // This value belongs to the connection: after a query without an insert it still shows the id of
  // an earlier one.
  result.last_insert_id = sqlite3_last_insert_rowid(db);
  return result;
}

Status Database::transaction(const std::function<Status(sqlite3*)>& body) {
  std::lock_guard lock(mutex_);
  sqlite3* db = connection_.get();
  // IMMEDIATE takes the write lock at the start, so a competing writer makes this line fail and
  // not a statement halfway through `body`.
  if (auto begun = exec_plain(db, "BEGIN IMMEDIATE"); !begun) return begun;
  Status done = body(db);
  if (done) done = exec_plain(db, "COMMIT");
  // Also reached when COMMIT fails. The rollback's own status is dropped so that the first error
  // is the one returned.
  if (!done) exec_plain(db, "ROLLBACK");
  return done;
}

Result<std::vector<std::uint8_t>> Database::read_range(std::string_view table, std::string_view column,
                                                       std::int64_t rowid, std::uint64_t offset, std::uint32_t length) {
  std::lock_guard lock(mutex_);
  sqlite3* db = connection_.get();
  sqlite3_blob* raw = nullptr;
  const int rc = sqlite3_blob_open(db, "main", std::string(table).c_str(), std::string(column).c_str(), rowid, 0, &raw);
  SqliteBlob blob(raw);
  if (rc != SQLITE_OK) return fail(sqlite3_errmsg(db));
  const auto size = static_cast<std::uint64_t>(sqlite3_blob_bytes(blob.get()));
  std::vector<std::uint8_t> bytes;
  // Must come before the subtraction below, which is unsigned and would wrap round for an offset
  // past the end.
  if (offset >= size) return bytes;
  // With a size of 2,500,000, an offset of 2,097,152 and a length of 1,048,576, the remaining
  // 402,848 bytes are read.
  bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, size - offset)));
  if (sqlite3_blob_read(blob.get(), bytes.data(), static_cast<int>(bytes.size()), static_cast<int>(offset)) !=
      SQLITE_OK) {
    return fail(sqlite3_errmsg(db));
  }
  return bytes;
}

}  // namespace kestro::shell::sql
