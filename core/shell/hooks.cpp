#include "core/shell/hooks.h"

namespace kestro::shell::hooks {

void on_setup(TaskRuntime& runtime) {
  // The stream relay's start-up is started here once it exists.
  (void)runtime;
}

void on_window_destroyed() {
  // The external player's stop procedure runs here once it exists.
}

}  // namespace kestro::shell::hooks
