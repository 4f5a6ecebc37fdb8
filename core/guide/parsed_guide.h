// A guide document as the interface's guide-file readers take it: per guide
// channel id, its programmes ({channelId, title, description, start, end},
// times in milliseconds since the epoch), and every channel with its display
// name ({id, displayName}).
#pragma once

#include <string>

#include "core/guide/guide_collector.h"

namespace kestro::guide {

// {"programs": {...}, "channels": {...}} as JSON text. Channels with
// programmes come in the order their first programme appeared; an empty
// title reads "No Title".
std::string parsed_guide_json(const GuideDocument& document);

}  // namespace kestro::guide
