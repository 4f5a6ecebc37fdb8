// A short guide's panel may send one programme several times, once per
// language: keep one listing per start time and title.
#pragma once

#include <nlohmann/json.hpp>

namespace kestro::net {

// Regroups `answer["epg_listings"]` in place; anything else is left as it is.
void regroup_short_epg(nlohmann::json& answer);

}  // namespace kestro::net
