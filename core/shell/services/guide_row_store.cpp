/*
 * Writes a playlist's guide rows into SQLite in one transaction and reads them back in short ones.
 * Writing creates the schema when needed, optionally clears the playlist, then runs one prepared
 * insert for each row. Reading pages through the table by rowid and hands each row to the caller
 * after its batch's transaction has ended. A stamp computed from the same table lets a caller
 * notice that the rows have changed without reading them all.
 */
#include "core/shell/services/guide_row_store.h"

namespace kestro::shell::sql {

// Each statement says IF NOT EXISTS, so the whole script can run before every write. The UNIQUE
// pair on epg_channels also lets the insert replace an earlier row of the same playlist and
// channel.
const char* const kGuideSchema = R"(
CREATE TABLE IF NOT EXISTS epg_channels (
  id TEXT PRIMARY KEY,
  playlist_id TEXT NOT NULL,
  channel_id TEXT NOT NULL,
  channel_name TEXT,
  categories TEXT,
  encrypted_data TEXT NOT NULL,
  program_count INTEGER NOT NULL,
  cached_at INTEGER NOT NULL,
  UNIQUE(playlist_id, channel_id)
);
CREATE INDEX IF NOT EXISTS idx_channel_lookup ON epg_channels(playlist_id, channel_id);
CREATE INDEX IF NOT EXISTS idx_channel_cached_at ON epg_channels(cached_at);
CREATE TABLE IF NOT EXISTS epg_categories (
  id TEXT PRIMARY KEY,
  playlist_id TEXT NOT NULL,
  category TEXT NOT NULL,
  encrypted_data TEXT NOT NULL,
  channel_count INTEGER NOT NULL,
  cached_at INTEGER NOT NULL,
  UNIQUE(playlist_id, category)
);
CREATE INDEX IF NOT EXISTS idx_playlist_category ON epg_categories(playlist_id, category);
CREATE INDEX IF NOT EXISTS idx_cached_at ON epg_categories(cached_at);
)";

namespace {

// Runs a statement that returns no rows and leaves it ready for the next set of values. Clearing
// the bindings matters because they point at the caller's strings, which may be gone by the next
// use.
Status step_once(sqlite3* db, sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db));
  return ok_status();
}

Result<SqliteStatement> prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));
  return SqliteStatement(raw);
}

// SQLITE_STATIC means SQLite keeps the pointer and makes no copy: the string must stay alive and
// unchanged until the statement has been stepped and its bindings cleared or the statement
// finalized. Never pass a temporary.
void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Rows are read in batches of this many.
constexpr int kRowsPerBatch = 200;

// A NULL column reads as an empty string. The text is fetched before its byte count, since
// fetching may convert the value and so change its length; using the count keeps embedded zero
// bytes.
std::string column_text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text == nullptr ? std::string()
                         : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// `sql` with ?1 the playlist, ?2 the last rowid read, ?3 the keys as a JSON list (when it has them).
Status read_rows(Database& database, const std::string& sql, const std::string& playlist_id, std::int64_t after,
                 const std::string& keys_json, const std::function<void(sqlite3_stmt*)>& each) {
  // The callback runs inside the transaction, so it should do no more than copy columns out.
  return database.transaction([&](sqlite3* db) -> Status {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
      // The tables appear with the first write, so a query before that finds none; this is success
      // with no rows, and the callback is not called.
      if (std::string_view(sqlite3_errmsg(db)).starts_with("no such table")) return ok_status();
      return fail(sqlite3_errmsg(db));
    }
    const SqliteStatement statement(raw);
    bind_text(raw, 1, playlist_id);
    // Queries may use fewer parameters than this function accepts: the stamp query has only ?1,
    // and binding ?2 there would be a range error.
    if (sqlite3_bind_parameter_count(raw) >= 2) sqlite3_bind_int64(raw, 2, after);
    if (sqlite3_bind_parameter_count(raw) >= 3) bind_text(raw, 3, keys_json);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) each(raw);
    return rc == SQLITE_DONE ? ok_status() : fail(sqlite3_errmsg(db));
  });
}

}  // namespace

Status each_stored_row(Database& database, const std::string& playlist_id, const std::vector<std::string>* keys,
                       const std::function<void(StoredGuideRow&)>& use) {
  // The whole key list travels as one JSON text in a single parameter, so the SQL does not grow
  // with the number of keys. A null pointer means no filter, while an empty list becomes "[]" and
  // matches nothing.
  const std::string keys_json = keys == nullptr ? std::string() : nlohmann::json(*keys).dump();
  const std::string sql = std::string(
                              "SELECT rowid, channel_id, channel_name, encrypted_data FROM epg_channels "
                              "WHERE playlist_id = ?1 AND rowid > ?2") +
                          (keys == nullptr ? "" : " AND channel_id IN (SELECT value FROM json_each(?3))") +
                          " ORDER BY rowid LIMIT " + std::to_string(kRowsPerBatch);
  std::vector<std::pair<std::int64_t, StoredGuideRow>> batch;
  // Below the rowids SQLite assigns by default, which start at 1, so the first batch begins at the
  // first row.
  std::int64_t after = -1;
  do {
    batch.clear();
    auto read = read_rows(database, sql, playlist_id, after, keys_json, [&](sqlite3_stmt* s) {
      batch.push_back({sqlite3_column_int64(s, 0), {column_text(s, 1), column_text(s, 2), column_text(s, 3)}});
    });
    if (!read) return read;
    for (auto& [rowid, row] : batch) {
      // Called with no transaction of this function open, so slow work here, such as deciphering,
      // does not hold the database. A full batch means there may be more: 450 rows are read as
      // 200, 200 and 50, and 400 rows as 200, 200 and an empty batch that ends the loop.
      use(row);
      after = rowid;
    }
  } while (batch.size() == static_cast<std::size_t>(kRowsPerBatch));
  return ok_status();
}

Result<std::string> stored_rows_stamp(Database& database, const std::string& playlist_id) {
  // Stays "none" only when the table does not exist. Two rows written at 1000 with 10 and 15
  // programmes give "2/1000/25.0"; a playlist without rows gives "0//0.0", because max() is NULL
  // and total() is a floating-point zero.
  std::string stamp = "none";
  auto read = read_rows(
      database, "SELECT count(*), max(cached_at), total(program_count) FROM epg_channels WHERE playlist_id = ?1",
      playlist_id, 0, {},
      [&](sqlite3_stmt* s) { stamp = column_text(s, 0) + "/" + column_text(s, 1) + "/" + column_text(s, 2); });
  if (!read) return fail(read.error());
  return stamp;
}

Status GuideRowStore::replace(const std::string& playlist_id, const std::vector<guide::GuideRow>& rows, bool clear_old,
                              std::int64_t cached_at) {
  auto database = sql_.database(database_);
  if (!database) return fail(database.error());
  return database.value()->transaction([&](sqlite3* db) -> Status {
    if (sqlite3_exec(db, kGuideSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));
    if (clear_old) {
      for (const char* sql :
           {"DELETE FROM epg_channels WHERE playlist_id = ?1", "DELETE FROM epg_categories WHERE playlist_id = ?1"}) {
        auto statement = prepare(db, sql);
        if (!statement) return fail(statement.error());
        bind_text(statement.value().get(), 1, playlist_id);
        if (auto done = step_once(db, statement.value().get()); !done) return done;
      }
    }
    // Prepared once and reused for all rows. If two rows share a channel key, the later one
    // replaces the earlier.
    auto insert = prepare(db,
                          "INSERT OR REPLACE INTO epg_channels (id, playlist_id, channel_id, channel_name, categories, "
                          "encrypted_data, program_count, cached_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    if (!insert) return fail(insert.error());
    sqlite3_stmt* statement = insert.value().get();
    for (const guide::GuideRow& row : rows) {
      // Must be a named variable that lasts until step_once returns, because the binding only
      // points at it.
      const std::string id = playlist_id + "_" + row.channel_key;
      bind_text(statement, 1, id);
      bind_text(statement, 2, playlist_id);
      bind_text(statement, 3, row.channel_key);
      bind_text(statement, 4, row.channel_name);
      bind_text(statement, 5, row.categories);
      bind_text(statement, 6, row.encrypted_data);
      sqlite3_bind_int64(statement, 7, static_cast<sqlite3_int64>(row.program_count));
      sqlite3_bind_int64(statement, 8, cached_at);
      if (auto done = step_once(db, statement); !done) return done;
    }
    return ok_status();
  });
}

}  // namespace kestro::shell::sql
