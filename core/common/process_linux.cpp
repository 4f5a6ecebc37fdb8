// The Linux choice of the process runner.
#include "core/common/process.h"

namespace kestro::process_detail {

short close_inherited_files(posix_spawn_file_actions_t& actions) {
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  return 0;
}

}  // namespace kestro::process_detail
