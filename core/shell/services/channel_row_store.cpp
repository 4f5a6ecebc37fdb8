/*
 * Writes one enciphered list into the channel cache, replacing the playlist's earlier row of the
 * same kind. The kind selects one of three parallel tables through its statement, and creating the
 * tables, preparing and writing all happen inside one database transaction. The first SQLite error
 * ends the work and is returned as its message.
 */
#include "core/shell/services/channel_row_store.h"

namespace kestro::shell::sql {

// Every statement says IF NOT EXISTS, so the schema can run before each write. The primary key on
// playlist_id is what makes INSERT OR REPLACE keep a single row per playlist.
const char* const kChannelCacheSchema = R"(
CREATE TABLE IF NOT EXISTS channels (
  playlist_id TEXT PRIMARY KEY,
  encrypted_data TEXT NOT NULL,
  channel_count INTEGER NOT NULL,
  cached_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS movies (
  playlist_id TEXT PRIMARY KEY,
  encrypted_data TEXT NOT NULL,
  movie_count INTEGER NOT NULL,
  cached_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS series (
  playlist_id TEXT PRIMARY KEY,
  encrypted_data TEXT NOT NULL,
  series_count INTEGER NOT NULL,
  cached_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_channels_playlist ON channels(playlist_id);
)";

namespace {

// The statements differ only in the table and its count column. Their parameters must keep the
// same numbering, since the caller binds all of them alike. Channels leave the switch and use the
// final return.
const char* replace_statement(CachedList kind) {
  switch (kind) {
    case CachedList::kMovies:
      return "INSERT OR REPLACE INTO movies (playlist_id, encrypted_data, movie_count, cached_at) "
             "VALUES (?1, ?2, ?3, ?4)";
    case CachedList::kSeries:
      return "INSERT OR REPLACE INTO series (playlist_id, encrypted_data, series_count, cached_at) "
             "VALUES (?1, ?2, ?3, ?4)";
    case CachedList::kChannels:
      break;
  }
  return "INSERT OR REPLACE INTO channels (playlist_id, encrypted_data, channel_count, cached_at) "
         "VALUES (?1, ?2, ?3, ?4)";
}

}  // namespace

Status replace_cached_list(Database& database, CachedList kind, const std::string& playlist_id,
                           std::string_view encrypted, std::size_t count, std::int64_t cached_at) {
  return database.transaction([&](sqlite3* db) -> Status {
    // Must come before the prepare, because SQLite looks up the table when it compiles the
    // statement and would fail on a new database.
    if (sqlite3_exec(db, kChannelCacheSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(sqlite3_errmsg(db));
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, replace_statement(kind), -1, &raw, nullptr) != SQLITE_OK) {
      return fail(sqlite3_errmsg(db));
    }
    const SqliteStatement statement(raw);
    sqlite3_bind_text(raw, 1, playlist_id.data(), static_cast<int>(playlist_id.size()), SQLITE_STATIC);
    // SQLITE_STATIC makes SQLite read the caller's memory without copying, so the id and the list
    // must stay unchanged until the step is done. The 64-bit call takes the list's length without
    // narrowing it to int.
    sqlite3_bind_text64(raw, 2, encrypted.data(), encrypted.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int64(raw, 3, static_cast<sqlite3_int64>(count));
    sqlite3_bind_int64(raw, 4, cached_at);
    // An INSERT returns no rows, so a single step finishes it and anything but SQLITE_DONE is a
    // failure.
    if (sqlite3_step(raw) != SQLITE_DONE) return fail(sqlite3_errmsg(db));
    return ok_status();
  });
}

}  // namespace kestro::shell::sql
