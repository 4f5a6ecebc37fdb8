#include "core/shell/hooks.h"

#include "core/proxy/relay_startup.h"

namespace kestro::shell::hooks {

void on_setup(TaskRuntime& runtime) {
  proxy::start_relay_in_background(runtime);
}

void on_window_destroyed() {
  // The external player's stop procedure runs here once it exists.
}

}  // namespace kestro::shell::hooks
