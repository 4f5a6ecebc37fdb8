// Programme search over a playlist's stored guide rows. The index is built
// from the rows on the first search after a guide download (or a start) and
// kept until the rows change: a new download, a cleared guide. One playlist's
// index is kept at a time: the search serves the active source.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/guide/programme_index.h"
#include "core/shell/services/sql_facility.h"

namespace kestro::shell::sql {

class ProgrammeSearch {
 public:
  struct Query {
    std::string database;
    std::string playlist_id;
    std::string passphrase;
    std::string text;
    std::int64_t now_ms = 0;
    std::size_t limit = 0;
  };

  Result<std::vector<guide::ProgrammeHit>> search(SqlFacility& sql, const Query& query);

 private:
  Result<std::shared_ptr<const guide::ProgrammeIndex>> index_for(Database& database, const Query& query);

  std::mutex mutex_;   // one build at a time; searches of a built index share it
  std::string key_;    // database, playlist and passphrase of the kept index
  std::string stamp_;  // what the rows were when it was built
  std::shared_ptr<const guide::ProgrammeIndex> index_;
};

}  // namespace kestro::shell::sql
