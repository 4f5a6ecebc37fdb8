#include "core/player/mpv_ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kestro::player {
namespace {

std::string system_reason(int error) {
  return std::system_category().message(error) + " (os error " + std::to_string(error) + ")";
}

class SocketFd {
 public:
  explicit SocketFd(int fd) : fd_(fd) {}
  ~SocketFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  SocketFd(const SocketFd&) = delete;
  SocketFd& operator=(const SocketFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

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

}  // namespace

Status send_mpv_message(const std::string& socket_path, std::string_view message) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket_path.size() >= sizeof(address.sun_path)) {
    return fail("IPC Connect Error: " + system_reason(ENAMETOOLONG));
  }
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);

  SocketFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (socket.get() < 0) return fail("IPC Connect Error: " + system_reason(errno));
  int result;
  do {
    result = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  } while (result < 0 && errno == EINTR);
  if (result < 0) return fail("IPC Connect Error: " + system_reason(errno));

  if (auto written = write_all(socket.get(), message); !written) return written;
  return write_all(socket.get(), "\n");
}

}  // namespace kestro::player
