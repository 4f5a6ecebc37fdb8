// The macOS choices of the process runner.
#include <unistd.h>

#include "core/common/process.h"

namespace kestro::process_detail {

void close_inherited_files(int keep, int highest) {
  for (int fd = 3; fd < highest; ++fd) {
    if (fd != keep) ::close(fd);
  }
}

// macOS has no parent-death signal: the application's quit path stops the
// player it started, and the tools it runs are waited for.
bool end_with_parent(pid_t) { return true; }

}  // namespace kestro::process_detail
