#pragma once

#include <functional>

namespace kestro::shell::linux_backend {

// Runs `work` on the GTK main thread from any thread.
void post_to_main(std::function<void()> work);

}  // namespace kestro::shell::linux_backend
