// parse_guide: one guide address fetched, decoded and read as it arrives,
// answered as the guide-file readers of the interface take it (see
// core/guide/parsed_guide.h). The mini guide calls it; the page never reads
// XML itself.
#pragma once

#include <optional>
#include <vector>

#include "core/shell/command_table.h"

namespace kestro::shell {

// The days of programmes kept: 7 when not given, at least 1, at most 14.
int guide_days(std::optional<std::uint32_t> asked);

Outcome parse_guide(const Args& args, CommandContext& context);

// Adds the command's row.
void add_guide_parse_command(std::vector<CommandSpec>& rows);

}  // namespace kestro::shell
