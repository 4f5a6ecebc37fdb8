// download_update: the installer streamed to a file with percentage events.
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

Outcome download_update(const std::string& url, const std::string& file_path, EventSink& events);

}  // namespace kestro::net
