// The guide's rows in the interface's guide database: one row per playlist
// and channel in `epg_channels`, written by the full guide download.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/guide/guide_download.h"
#include "core/shell/services/sql_facility.h"

namespace kestro::shell::sql {

// The tables and indexes the interface's guide store expects.
extern const char* const kGuideSchema;

class GuideRowStore final : public guide::GuideRowStore {
 public:
  GuideRowStore(SqlFacility& sql, std::string database) : sql_(sql), database_(std::move(database)) {}

  // One transaction: with clear_old the playlist's old rows go as the new ones
  // come in, so a failure anywhere leaves the previous guide as it was.
  Status replace(const std::string& playlist_id, const std::vector<guide::GuideRow>& rows, bool clear_old,
                 std::int64_t cached_at) override;

 private:
  SqlFacility& sql_;
  std::string database_;
};

// One stored row as read back: its channel key, name and sealed programmes.
struct StoredGuideRow {
  std::string key;
  std::string name;
  std::string sealed;
};

// Every row of the playlist, or only those of `keys` when given, a batch at a
// time so other callers of the database are not held up while a large guide
// is read. A database the guide never wrote to reads as an empty guide.
Status each_stored_row(Database& database, const std::string& playlist_id, const std::vector<std::string>* keys,
                       const std::function<void(StoredGuideRow&)>& use);

// What the rows are now (count, newest write, programmes): changes with every
// download and every deletion.
Result<std::string> stored_rows_stamp(Database& database, const std::string& playlist_id);

}  // namespace kestro::shell::sql
