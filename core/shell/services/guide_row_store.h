// The guide's rows in the interface's guide database: one row per playlist
// and channel in `epg_channels`, written by the full guide download.
#pragma once

#include <string>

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

}  // namespace kestro::shell::sql
