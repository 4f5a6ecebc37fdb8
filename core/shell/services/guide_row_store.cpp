#include "core/shell/services/guide_row_store.h"

namespace kestro::shell::sql {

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

void bind_text(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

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
    auto insert = prepare(db,
                          "INSERT OR REPLACE INTO epg_channels (id, playlist_id, channel_id, channel_name, categories, "
                          "encrypted_data, program_count, cached_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    if (!insert) return fail(insert.error());
    sqlite3_stmt* statement = insert.value().get();
    for (const guide::GuideRow& row : rows) {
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
