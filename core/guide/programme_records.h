// A channel's programmes in the stored record form the interface reads:
// a JSON list of {id, channelId, title, description, start, end, timestamp}.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/guide/guide_collector.h"

namespace kestro::guide {

// "2024-03-01T19:00:00.000Z"
std::string iso_time(std::int64_t ms);
void append_iso_time(std::string& out, std::int64_t ms);

// Appends `text` as a JSON string (quotes included); invalid UTF-8 becomes U+FFFD.
void append_json_string(std::string& out, std::string_view text);

// Appends `,"title":…,"description":…` of a programme; `untitled` stands for
// a title the guide does not give.
void append_programme_texts(std::string& out, const ChannelProgrammes& programmes, const GuideProgramme& p,
                            std::string_view untitled);

// The records of one playlist channel, filed under its channel key; an empty
// title reads "No Information".
std::string programme_records_json(std::string_view channel_key, const ChannelProgrammes& programmes,
                                   std::int64_t made_ms);

}  // namespace kestro::guide
