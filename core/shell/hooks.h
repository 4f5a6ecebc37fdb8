// The program's own hooks into the shell's lifecycle.
#pragma once

#include "core/common/task_runtime.h"

namespace kestro::shell::hooks {

// Once, after the window is built and before events are delivered. Hands
// background start-up work to the runtime and never waits for it.
void on_setup(TaskRuntime& runtime);

// When the main window has been destroyed (the application is closing).
void on_window_destroyed();

// Just before the process ends, by "Quit" or at the end of the event loop:
// stops what the application started (the external player quits and saves
// its position). Programs it runs meanwhile end with it by themselves.
void on_quit();

}  // namespace kestro::shell::hooks
