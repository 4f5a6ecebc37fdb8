// Commands over the stored guide rows, which the full guide download writes:
// - read_guide: the programme lists of some or all of a playlist's channels,
//   deciphered in the core and passed on as JSON text (a category of 500
//   channels, or the whole guide view, in one call);
// - search_programmes: programmes whose titles match what the user typed,
//   running ones first (see core/shell/services/programme_search.h); the
//   global search calls it on every keystroke, so the index is built once per guide.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "core/guide/programme_index.h"
#include "core/shell/command_table.h"

namespace kestro::shell {

nlohmann::json programme_hits_json(const std::vector<guide::ProgrammeHit>& hits);

Outcome read_guide(const Args& args, CommandContext& context);
Outcome search_programmes(const Args& args, CommandContext& context);

// Adds the commands' rows.
void add_stored_guide_commands(std::vector<CommandSpec>& rows);

}  // namespace kestro::shell
