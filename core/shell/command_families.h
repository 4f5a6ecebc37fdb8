// The command families whose bodies live in core/net, core/player and
// core/proxy. Each adds its rows to the command table from its own file here;
// the service families are in services/service_commands.h.
#pragma once

#include <vector>

#include "core/shell/command_table.h"

namespace kestro::shell {

void add_net_commands(std::vector<CommandSpec>& table);     // net_commands.cpp: Xtream, playlists, updates
void add_player_commands(std::vector<CommandSpec>& table);  // player_commands.cpp: the external player
void add_proxy_commands(std::vector<CommandSpec>& table);   // proxy_commands.cpp: HLS fetches, relay address

}  // namespace kestro::shell
