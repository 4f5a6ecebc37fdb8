#include "core/player/mpv_ipc.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include "core/common/owned.h"
#include "core/common/process.h"

namespace kestro::player {
namespace {

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL: a socket closed by mpv is an error value, not SIGPIPE.
    const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail("IPC Write Error: " + system_reason(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ok_status();
}

// mpv may write an event to a new connection before it reads the command;
// if the connection is already closed that write fails and mpv drops the
// connection with the command unread. So the sending side is only shut, and
// whatever mpv says is read and discarded until it closes (bounded).
void drain_until_closed(int fd) {
  constexpr auto kLimit = std::chrono::seconds(2);
  ::shutdown(fd, SHUT_WR);
  const auto end = std::chrono::steady_clock::now() + kLimit;
  char discard[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    const ssize_t n = ::read(fd, discard, sizeof(discard));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
  }
}

}  // namespace

Status send_mpv_message(const std::string& socket_path, std::string_view message) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket_path.size() >= sizeof(address.sun_path)) {
    return fail("IPC Connect Error: " + system_reason(ENAMETOOLONG));
  }
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);

  const OwnedFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return fail("IPC Connect Error: " + system_reason(errno));
  int result;
  do {
    result = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (result < 0 && errno == EINTR);
  if (result < 0) return fail("IPC Connect Error: " + system_reason(errno));

  if (auto written = write_all(socket.get(), message); !written) return written;
  if (auto written = write_all(socket.get(), "\n"); !written) return written;
  drain_until_closed(socket.get());
  return ok_status();
}

}  // namespace kestro::player
