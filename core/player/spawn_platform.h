// The platform's way of keeping the application's open files out of a
// started player (defined beside the other platform choices).
#pragma once

#include <spawn.h>

namespace kestro::player {

// Adds what closes inherited descriptors above standard error; answers the
// spawn flags that must be set as well.
short close_inherited_files(posix_spawn_file_actions_t& actions);

}  // namespace kestro::player
