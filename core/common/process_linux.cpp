// The Linux choices of the process runner.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/common/process.h"

namespace kestro::process_detail {

void close_inherited_files(int keep, int highest) {
  const auto close_from_to = [highest](unsigned first, unsigned last) {
    if (first > last) return;
    if (::syscall(SYS_close_range, first, last, 0) == 0) return;
    for (unsigned fd = first; fd <= last && fd <= static_cast<unsigned>(highest); ++fd) ::close(static_cast<int>(fd));
  };
  if (keep < 3) {
    close_from_to(3, ~0U);
    return;
  }
  close_from_to(3, static_cast<unsigned>(keep) - 1);
  close_from_to(static_cast<unsigned>(keep) + 1, ~0U);
}

bool end_with_parent(pid_t parent) {
  // SIGTERM: a player ends cleanly (mpv saves its position on the way out).
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) return false;
  // The parent may have ended before the request took hold.
  return ::getppid() == parent;
}

}  // namespace kestro::process_detail
