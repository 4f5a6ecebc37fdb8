// The channel cache's rows in the interface's guide database: one enciphered
// list per playlist and kind in `channels`, `movies` and `series`, the same
// rows the interface's own cache code writes and reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/shell/services/sql_database.h"

namespace kestro::shell::sql {

enum class CachedList { kChannels, kMovies, kSeries };

// The tables and the index the interface's channel cache expects.
extern const char* const kChannelCacheSchema;

// Replaces the playlist's row of that kind in one transaction (the tables
// made first when missing): readers see the old list or the new one whole.
Status replace_cached_list(Database& database, CachedList kind, const std::string& playlist_id,
                           std::string_view encrypted, std::size_t count, std::int64_t cached_at);

}  // namespace kestro::shell::sql
