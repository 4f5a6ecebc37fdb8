/*
 * Ties the shell's lifecycle to the relay and the player. One exit may pass through both closing
 * hooks, so stopping the player has to bear being called twice.
 */
#include "core/shell/hooks.h"

#include "core/player/app_player.h"
#include "core/proxy/relay_startup.h"

namespace kestro::shell::hooks {

void on_setup(TaskRuntime& runtime) { proxy::start_relay_in_background(runtime); }

void on_window_destroyed() { player::stop_app_player(); }

void on_quit() { player::stop_app_player(); }

}  // namespace kestro::shell::hooks
