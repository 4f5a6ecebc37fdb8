// A parsed M3U playlist as the channel cache keeps it: the list of cached
// channel records the interface reads back (the same fields and order the
// interface itself writes for an M3U source), as one JSON text.
#pragma once

#include <string>
#include <string_view>

#include "core/net/m3u_parser.h"

namespace kestro::net {

// [{"num":i,"name":…,"stream_type":"live","stream_id":i,"stream_icon":logo or "",
//   "epg_channel_id":tvg-id (unless empty or "dummy-…", then the name),"added":loaded_at,
//   "category_id":group or "General","category_name":the same,"direct_source":address}, …]
// with i the channel's position from 1.
std::string channel_records_json(const M3uPlaylist& playlist, std::string_view loaded_at);

}  // namespace kestro::net
