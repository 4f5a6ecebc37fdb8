#include "core/shell/hooks.h"

#include "core/player/app_player.h"

namespace kestro::shell::hooks {

void on_setup(TaskRuntime& runtime) {
  // The stream relay's start-up is started here once it exists.
  (void)runtime;
}

void on_window_destroyed() {
  player::stop_app_player();
}

}  // namespace kestro::shell::hooks
