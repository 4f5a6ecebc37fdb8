#include "core/shell/services/programme_search.h"

#include "core/common/log.h"
#include "core/guide/stored_cipher.h"

namespace kestro::shell::sql {

namespace {

// Rows are read a batch at a time so other callers of the database are not
// held up while a large guide is read.
constexpr int kRowsPerBatch = 200;

struct StoredRow {
  std::int64_t rowid = 0;
  std::string key;
  std::string name;
  std::string sealed;
};

std::string column_text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// Running a statement inside the database's transaction; `each` sees every row.
Status read_rows(Database& database, const char* sql, const std::string& playlist_id, std::int64_t after,
                 const std::function<void(sqlite3_stmt*)>& each) {
  return database.transaction([&](sqlite3* db) -> Status {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
      // A database the guide never wrote to has no guide table: an empty guide.
      if (std::string_view(sqlite3_errmsg(db)).starts_with("no such table")) return ok_status();
      return fail(sqlite3_errmsg(db));
    }
    const SqliteStatement statement(raw);
    sqlite3_bind_text(raw, 1, playlist_id.data(), static_cast<int>(playlist_id.size()), SQLITE_STATIC);
    if (sqlite3_bind_parameter_count(raw) >= 2) sqlite3_bind_int64(raw, 2, after);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) each(raw);
    return rc == SQLITE_DONE ? ok_status() : fail(sqlite3_errmsg(db));
  });
}

}  // namespace

Result<std::shared_ptr<const guide::ProgrammeIndex>> ProgrammeSearch::index_for(Database& database,
                                                                                 const Query& query) {
  std::string stamp = "none";
  if (auto read = read_rows(database,
                            "SELECT count(*), max(cached_at), total(program_count) FROM epg_channels "
                            "WHERE playlist_id = ?1",
                            query.playlist_id, 0,
                            [&](sqlite3_stmt* s) {
                              stamp = column_text(s, 0) + "/" + column_text(s, 1) + "/" + column_text(s, 2);
                            });
      !read) {
    return fail(read.error());
  }
  const std::string key = query.database + "\n" + query.playlist_id + "\n" + query.passphrase;
  if (index_ && key_ == key && stamp_ == stamp) return index_;

  auto index = std::make_shared<guide::ProgrammeIndex>();
  std::size_t unreadable = 0;
  std::vector<StoredRow> batch;
  std::int64_t after = -1;
  const std::string batch_sql =
      "SELECT rowid, channel_id, channel_name, encrypted_data FROM epg_channels WHERE playlist_id = ?1 AND rowid > ?2 "
      "ORDER BY rowid LIMIT " +
      std::to_string(kRowsPerBatch);
  do {
    batch.clear();
    auto read = read_rows(database, batch_sql.c_str(), query.playlist_id, after, [&](sqlite3_stmt* s) {
                            batch.push_back({sqlite3_column_int64(s, 0), column_text(s, 1), column_text(s, 2),
                                             column_text(s, 3)});
                          });
    if (!read) return fail(read.error());
    for (const StoredRow& row : batch) {
      auto plain = guide::decipher_from_storage(row.sealed, query.passphrase);
      if (!plain || !index->add_channel_records(row.key, row.name, plain.value())) ++unreadable;
      after = row.rowid;
    }
  } while (batch.size() == static_cast<std::size_t>(kRowsPerBatch));
  if (unreadable > 0) log::warn("[EPG] Programme search skipped " + std::to_string(unreadable) + " unreadable rows");

  key_ = key;
  stamp_ = std::move(stamp);
  index_ = std::move(index);
  return index_;
}

Result<std::vector<guide::ProgrammeHit>> ProgrammeSearch::search(SqlFacility& sql, const Query& query) {
  auto database = sql.database(query.database);
  if (!database) return fail(database.error());
  std::shared_ptr<const guide::ProgrammeIndex> index;
  {
    const std::lock_guard lock(mutex_);
    auto found = index_for(*database.value(), query);
    if (!found) return fail(found.error());
    index = std::move(found).value();
  }
  return index->search(query.text, query.now_ms, query.limit);
}

}  // namespace kestro::shell::sql
