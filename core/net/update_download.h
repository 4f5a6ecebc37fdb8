// download_update: the installer streamed to a file with percentage events,
// then checked against its published signature.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/common/event_sink.h"
#include "core/common/reply.h"

namespace kestro::net {

// received / announced × 100 rounded down, at most 100; nothing when the
// length is unknown or zero.
std::optional<int> download_percent(std::uint64_t received, std::optional<std::int64_t> announced);

// The file alone, with the events ("download_progress", a final 100).
Outcome download_update_file(const std::string& url, const std::string& file_path, EventSink& events);

// The file, then its signature ("<url>.sig") checked with `release_key`
// (from configured_release_key()). Without a key nothing is downloaded; a
// file whose signature is missing or bad is deleted.
Outcome download_update(const std::string& url, const std::string& file_path, EventSink& events,
                        const Result<std::string>& release_key);

}  // namespace kestro::net
