// An M3U source's channels, read by the core: load_m3u_source downloads the
// playlist (or takes the local copy the page wrote for a picked file),
// parses it, writes the source's row of the channel cache in one transaction
// and keeps the playlist as the source's local copy; read_m3u_source parses
// the local copy again. Both answer the playlist's entries and groups.
// A failed download or parse changes nothing stored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/common/event_sink.h"
#include "core/common/reply.h"
#include "core/shell/command_table.h"
#include "core/shell/services/sql_database.h"

namespace kestro::shell {

struct M3uSourceRequest {
  std::string playlist_id;
  std::optional<std::string> url;  // none: the local copy is already in place
  std::string passphrase;          // the channel cache's
  std::string loaded_at;           // ISO time the records carry as "added"
  std::int64_t now_ms = 0;         // the row's cached_at
};

// "<folder>/playlist_<id>.m3u"; fails on an id that could name another file.
Result<std::filesystem::path> playlist_copy_path(const std::filesystem::path& folder, const std::string& playlist_id);

Outcome load_m3u_source(const M3uSourceRequest& request, const std::filesystem::path& playlists_folder,
                        sql::Database& cache, EventSink& events);
Outcome read_m3u_source(const std::string& playlist_id, const std::filesystem::path& playlists_folder);

// Adds the rows of load_m3u_source and read_m3u_source.
void add_m3u_source_commands(std::vector<CommandSpec>& rows);

}  // namespace kestro::shell
