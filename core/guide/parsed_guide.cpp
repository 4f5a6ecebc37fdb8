/*
 * Writes a collected guide as one JSON text, appended piece by piece to a string. Programmes come
 * first, grouped by channel in the document's order, then the channels sorted by id, including
 * those without programmes.
 */
#include "core/guide/parsed_guide.h"

#include <algorithm>
#include <vector>

#include "core/guide/programme_records.h"

namespace kestro::guide {

std::string parsed_guide_json(const GuideDocument& document) {
  std::string out = "{\"programs\":{";
  bool first_channel = true;
  for (const std::string& id : document.order) {
    const auto found = document.programmes.find(id);
    // Skipped before the comma is written, so an id without programmes leaves no stray separator.
    if (found == document.programmes.end()) continue;
    const ChannelProgrammes& programmes = found->second;
    // Escaped once, then reused as the object's key and as the channelId of each programme.
    std::string id_json;
    append_json_string(id_json, id);
    if (!first_channel) out += ',';
    first_channel = false;
    out += id_json;
    out += ":[";
    bool first = true;
    for (const GuideProgramme& p : programmes.list) {
      if (!first) out += ',';
      first = false;
      out += "{\"channelId\":";
      out += id_json;
      append_programme_texts(out, programmes, p, "No Title");
      out += ",\"start\":" + std::to_string(p.start_ms) + ",\"end\":" + std::to_string(p.end_ms) + '}';
    }
    out += ']';
  }
  out += "},\"channels\":{";
  // By id, so that the answer does not depend on the hash table's order.
  std::vector<const std::pair<const std::string, std::string>*> channels;
  // Pointers avoid copying the names; they stay valid because the document is not changed while
  // they are in use.
  channels.reserve(document.channels.size());
  for (const auto& entry : document.channels) channels.push_back(&entry);
  std::sort(channels.begin(), channels.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  first_channel = true;
  for (const auto* channel : channels) {
    std::string id_json;
    append_json_string(id_json, channel->first);
    if (!first_channel) out += ',';
    first_channel = false;
    out += id_json + ":{\"id\":" + id_json + ",\"displayName\":";
    append_json_string(out, channel->second);
    out += '}';
  }
  out += "}}";
  return out;
}

}  // namespace kestro::guide
