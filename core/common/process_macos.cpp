// The macOS choice of the process runner.
#include "core/common/process.h"

namespace kestro::process_detail {

short close_inherited_files(posix_spawn_file_actions_t&) { return POSIX_SPAWN_CLOEXEC_DEFAULT; }

}  // namespace kestro::process_detail
