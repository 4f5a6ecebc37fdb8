/*
 * A bare HTTP/1.1 client over loopback sockets, for tests that need to see exactly what a server
 * sends, plus two readings of this process's memory. RawConnection keeps received but unused bytes
 * in buffer_; fill() appends to it, and read_response() and read_some() take from its front, so
 * several responses can be read in turn from one connection. Failures don't throw: a failed
 * connection leaves fd_ at -1, and a response cut short comes back with complete unset.
 * raw_request() wraps one exchange on a connection of its own.
 */
#include "tests/core/proxy/raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace kestro::testing {
namespace {

// The key includes its colon, and strtoull skips the blanks after it and stops at the unit, so
// "VmRSS:  1234 kB" gives 1234. A missing file or key gives 0.
std::size_t status_field_kib(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::strtoull(line.c_str() + std::strlen(key), nullptr, 10);
  }
  return 0;
}

}  // namespace

// Header names compare without regard to case, and the first of several equal names wins.
std::optional<std::string> RawResponse::header(const std::string& name) const {
  for (const auto& [n, v] : headers) {
    if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
  }
  return std::nullopt;
}

std::vector<std::string> RawResponse::names() const {
  std::vector<std::string> out;
  for (const auto& h : headers) out.push_back(h.first);
  return out;
}

// A failed connect ends in close(), so later calls see fd_ at -1 and return at once.
RawConnection::RawConnection(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
}

RawConnection::~RawConnection() { close(); }

// Setting fd_ to -1 makes a second call harmless, so the destructor can follow an explicit
// close().
void RawConnection::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // The kernel may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer's
    // hang-up into an error return instead of a SIGPIPE that would kill the test.
    const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return sent == bytes.size();
}

bool RawConnection::fill() {
  if (fd_ < 0) return false;
  // Generous: a loaded machine may be slow, but a test never hangs forever.
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 60000) <= 0) return false;
  char chunk[64 * 1024];
  const auto n = ::recv(fd_, chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

// Counts and discards up to max bytes, those already buffered first. The wait in ms applies to
// each poll, so a trickling sender can stretch the call well beyond it.
std::size_t RawConnection::read_some(std::size_t max, int ms) {
  if (fd_ < 0) return 0;
  std::size_t total = 0;
  if (!buffer_.empty()) {
    total = std::min(max, buffer_.size());
    buffer_.erase(0, total);
  }
  while (total < max) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) break;
    char chunk[64 * 1024];
    const auto n = ::recv(fd_, chunk, std::min(sizeof chunk, max - total), 0);
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

// When on_body is given, it receives the running total after each piece and the body isn't stored,
// so large answers don't fill memory. Returning false stops the read and leaves complete unset.
RawResponse RawConnection::read_response(bool head_request, const std::function<bool(std::size_t)>& on_body) {
  RawResponse response;
  std::size_t end;
  while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
    if (!fill()) return response;
  }
  const std::string head = buffer_.substr(0, end);
  // Whatever followed the blank line stays in buffer_ as the start of the body.
  buffer_.erase(0, end + 4);
  std::size_t line_end = head.find("\r\n");
  const std::string status_line = head.substr(0, line_end);
  // From "HTTP/1.1 404 Not Found" the part after the first space is parsed, and atoi stops at the
  // next blank: 404.
  response.status = std::atoi(status_line.substr(status_line.find(' ') + 1).c_str());
  while (line_end != std::string::npos) {
    const std::size_t start = line_end + 2;
    // Moves on before the line is examined, so the continue below can't loop forever. The last
    // header has no CR LF left in head, so npos marks it.
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    response.headers.emplace_back(line.substr(0, colon), value);
  }

  // A HEAD answer may state a Content-Length without sending a body; waiting for it would hold the
  // test until the poll in fill() times out.
  const bool no_body = head_request || response.status == 204 || response.status == 304;
  if (no_body) {
    response.complete = true;
    return response;
  }
  std::size_t received = 0;
  const auto deliver = [&](std::string piece) {
    received += piece.size();
    if (!on_body) response.body += piece;
    return !on_body || on_body(received);
  };

  if (auto length = response.header("Content-Length")) {
    const std::size_t total = std::strtoull(length->c_str(), nullptr, 10);
    while (received < total) {
      if (buffer_.empty() && !fill()) return response;
      // Takes no more than the stated length, so bytes of a following response stay in buffer_.
      std::string piece = buffer_.substr(0, total - received);
      buffer_.erase(0, piece.size());
      if (!deliver(std::move(piece))) return response;
    }
    response.complete = true;
  } else if (response.header("Transfer-Encoding") == std::optional<std::string>("chunked")) {
    while (true) {
      std::size_t crlf;
      while ((crlf = buffer_.find("\r\n")) == std::string::npos) {
        if (!fill()) return response;
      }
      // Chunk sizes are hexadecimal, and parsing stops at the CR or at an extension's semicolon:
      // "1a" gives 26.
      const std::size_t size = std::strtoull(buffer_.c_str(), nullptr, 16);
      buffer_.erase(0, crlf + 2);
      // The two extra bytes are the CR LF after the chunk's data, or the closing blank line when
      // the size is 0.
      while (buffer_.size() < size + 2) {
        if (!fill()) return response;
      }
      if (size == 0) {
        buffer_.erase(0, 2);
        response.complete = true;
        break;
      }
      std::string piece = buffer_.substr(0, size);
      buffer_.erase(0, size + 2);
      if (!deliver(std::move(piece))) return response;
    }
  } else {
    while (true) {
      if (!buffer_.empty()) {
        std::string piece;
        // Swapping with an empty string hands the bytes over and clears buffer_ for the next
        // fill() in one step.
        piece.swap(buffer_);
        if (!deliver(std::move(piece))) return response;
      }
      if (!fill()) break;
    }
    response.complete = true;
  }
  return response;
}

RawResponse raw_request(std::uint16_t port, const std::string& target,
                        const std::vector<std::pair<std::string, std::string>>& headers, const std::string& method) {
  RawConnection connection(port);
  std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  // Asks the server to hang up afterwards, which is what ends a body that has neither a length nor
  // chunks.
  request += "Connection: close\r\n\r\n";
  connection.send(request);
  return connection.read_response(method == "HEAD");
}

std::size_t resident_kib() { return status_field_kib("VmRSS:"); }
// VmHWM is the highest resident size so far and doesn't fall when memory is released, so it also
// shows a spike that is already over.
std::size_t peak_resident_kib() { return status_field_kib("VmHWM:"); }

}  // namespace kestro::testing
