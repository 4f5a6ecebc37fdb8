/*
 * Builds the record list in one pass over the channels, appending each record to a single string.
 * The texts are read as views into the playlist, while the returned string owns its bytes, so the
 * playlist need only live until the call returns.
 */
#include "core/net/m3u_records.h"

#include <charconv>

#include "core/net/json_text.h"

namespace kestro::net {

std::string channel_records_json(const M3uPlaylist& playlist, std::string_view loaded_at) {
  std::string out;
  // About the playlist's own bytes plus the keys of each record.
  out.reserve(playlist.source.size() + playlist.channels.size() * (200 + loaded_at.size()));
  out.push_back('[');
  std::size_t position = 0;
  for (const M3uChannel& c : playlist.channels) {
    char number[24];
    const auto number_end = std::to_chars(number, number + sizeof number, ++position).ptr;
    const std::string_view num(number, static_cast<std::size_t>(number_end - number));
    // Declared outside the branch because `name` may point into it until the record is written.
    std::string name_text;
    std::string_view name = playlist.display_name(c);
    if (name.empty()) {
      // Uses the id, not the position: a channel with id 3 standing second gets num 2 and the name
      // "Channel 3".
      name_text = "Channel " + std::to_string(c.id);
      name = name_text;
    }
    const std::string_view tvg_id = playlist.field(c, M3uField::kTvgId);
    const std::string_view group = playlist.field(c, M3uField::kGroup);
    const std::string_view category = group.empty() ? std::string_view("General") : group;

    // The position is already raised, so the first record has 1 and gets no comma.
    if (position > 1) out.push_back(',');
    out.append("{\"num\":").append(num).append(",\"name\":");
    append_json_string(out, name);
    out.append(",\"stream_type\":\"live\",\"stream_id\":").append(num).append(",\"stream_icon\":");
    append_json_string(out, playlist.field(c, M3uField::kLogo));
    out.append(",\"epg_channel_id\":");
    // `name` has its fallback by now, so this value is never empty.
    append_json_string(out, !tvg_id.empty() && !tvg_id.starts_with("dummy-") ? tvg_id : name);
    out.append(",\"added\":");
    append_json_string(out, loaded_at);
    out.append(",\"category_id\":");
    append_json_string(out, category);
    out.append(",\"category_name\":");
    append_json_string(out, category);
    out.append(",\"direct_source\":");
    append_json_string(out, playlist.field(c, M3uField::kUrl));
    out.push_back('}');
  }
  out.push_back(']');
  return out;
}

}  // namespace kestro::net
