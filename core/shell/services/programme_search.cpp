/*
 * Answers programme searches from an in-memory index built out of the stored, enciphered guide
 * rows. A search takes the lock, gets the kept index or builds a new one, releases the lock and
 * then queries its own shared reference.
 */
#include "core/shell/services/programme_search.h"

#include "core/common/log.h"
#include "core/guide/stored_cipher.h"
#include "core/shell/services/guide_row_store.h"

namespace kestro::shell::sql {

// Call with mutex_ held, since it reads and replaces the kept index. The stamp is taken before the
// rows are read, so a change to it during the build makes the next search rebuild.
Result<std::shared_ptr<const guide::ProgrammeIndex>> ProgrammeSearch::index_for(Database& database,
                                                                                const Query& query) {
  auto stamp = stored_rows_stamp(database, query.playlist_id);
  if (!stamp) return fail(stamp.error());
  const std::string key = query.database + "\n" + query.playlist_id + "\n" + query.passphrase;
  if (index_ && key_ == key && stamp_ == stamp.value()) return index_;

  auto index = std::make_shared<guide::ProgrammeIndex>();
  std::size_t unreadable = 0;
  const Status read = each_stored_row(database, query.playlist_id, nullptr, [&](StoredGuideRow& row) {
    auto plain = guide::decipher_from_storage(row.sealed, query.passphrase);
    if (!plain || !index->add_channel_records(row.key, row.name, plain.value())) ++unreadable;
  });
  if (!read) return fail(read.error());
  if (unreadable > 0) log::warn("[EPG] Programme search skipped " + std::to_string(unreadable) + " unreadable rows");

  // Stored only after a complete read; a failed one leaves the previous index and its key in
  // place.
  key_ = key;
  stamp_ = std::move(stamp).value();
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
  // Runs outside the lock; the shared pointer keeps this index alive even if another search
  // replaces it meanwhile.
  return index->search(query.text, query.now_ms, query.limit);
}

}  // namespace kestro::shell::sql
