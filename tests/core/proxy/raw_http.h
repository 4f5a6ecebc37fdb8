// A deliberately plain HTTP/1.1 client for the relay tests: it sends exactly
// the request it is given and reports the response head as received, in
// order, so header rules can be checked byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestro::testing {

struct RawResponse {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // as received
  std::string body;
  bool complete = false;  // the body ended as its framing said

  std::optional<std::string> header(const std::string& name) const;  // case-insensitive
  std::vector<std::string> names() const;
};

class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool send(const std::string& bytes);
  // Reads the head; `body_limit` stops reading the body after that many
  // bytes (the rest stays unread). `on_body` sees each piece as it arrives
  // and may return false to stop.
  RawResponse read_response(bool head_request = false,
                            const std::function<bool(std::size_t received)>& on_body = nullptr);
  // Reads whatever arrives within `ms` milliseconds, up to `max` bytes.
  std::size_t read_some(std::size_t max, int ms);
  void close();
  int fd() const { return fd_; }

 private:
  bool fill();  // more bytes into buffer_; false at end or error
  int fd_ = -1;
  std::string buffer_;
};

// One request on a fresh connection: "GET <target>" plus `headers`.
RawResponse raw_request(std::uint16_t port, const std::string& target,
                        const std::vector<std::pair<std::string, std::string>>& headers = {},
                        const std::string& method = "GET");

// The resident set and its high-water mark of this process, in KiB.
std::size_t resident_kib();
std::size_t peak_resident_kib();

}  // namespace kestro::testing
