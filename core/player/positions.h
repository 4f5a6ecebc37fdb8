// Reading the playback positions that mpv's position script records.
#pragma once

#include <filesystem>
#include <optional>

#include "core/common/reply.h"

namespace kestro::player {

// The position file's JSON array exactly as stored. `file` is empty when
// the home folder cannot be determined.
Outcome read_mpv_positions(const std::optional<std::filesystem::path>& file);

}  // namespace kestro::player
