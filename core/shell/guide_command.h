// download_guide: the full guide download of a playlist, run in the core
// (fetch, decode, read, place, encipher, store; see core/guide/guide_download.h).
// The page passes the playlist's channels and the addresses; the core sends
// "guide_download_progress" events (naming the playlist) and answers the result.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "core/common/reply.h"
#include "core/guide/guide_download.h"
#include "core/shell/args.h"
#include "core/shell/command_table.h"

namespace kestro::shell {

// The request from the command's arguments; an error names a bad channel entry.
Result<guide::GuideDownloadRequest> guide_request(const Args& args, std::int64_t now_ms);
nlohmann::json guide_result_json(const guide::GuideDownloadResult& result);
// Tagged with the playlist: two downloads (an automatic refresh and another
// source's "Update Now") may run at once.
nlohmann::json guide_progress_json(const guide::GuideProgress& progress, const std::string& playlist_id);

Outcome download_guide(const Args& args, CommandContext& context);

// Adds the command's row.
void add_guide_download_command(std::vector<CommandSpec>& rows);

}  // namespace kestro::shell
