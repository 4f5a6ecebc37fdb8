// search_programmes: programmes of the active source's stored guide whose
// titles match what the user typed, running ones first (see
// core/shell/services/programme_search.h). The global search calls it on
// every keystroke, so the index is built once per guide.
#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include "core/guide/programme_index.h"
#include "core/shell/command_table.h"

namespace kestro::shell {

nlohmann::json programme_hits_json(const std::vector<guide::ProgrammeHit>& hits);

Outcome search_programmes(const Args& args, CommandContext& context);

// Adds the command's row.
void add_programme_search_command(std::vector<CommandSpec>& rows);

}  // namespace kestro::shell
