// Starting the process's relay from the application's setup.
#pragma once

#include "core/common/task_runtime.h"

namespace kestro::proxy {

// Hands the start-up to the runtime's I/O threads and returns at once. On
// success the relay serves until the process ends and its port is
// published in process_endpoint(); on failure the port stays unset.
void start_relay_in_background(TaskRuntime& runtime);

}  // namespace kestro::proxy
