// Where the relay listens and the per-run token its requests must carry.
// The port is set once, when the listening socket is bound; readers never
// block on it. The token is random per run so that other programs and web
// pages cannot use the relay to reach hosts on the user's network.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/common/text.h"
#include "core/proxy/channel_headers.h"

namespace kestro::proxy {

class ProxyEndpoint {
 public:
  explicit ProxyEndpoint(std::string token);

  // The first port stored wins; later calls change nothing.
  void publish_port(std::uint16_t port);
  std::optional<std::uint16_t> port() const;
  const std::string& token() const { return token_; }

 private:
  static constexpr std::uint32_t kUnset = 0xFFFFFFFF;
  std::atomic<std::uint32_t> port_{kUnset};
  std::string token_;
};

// The process's relay endpoint, with a fresh random token.
ProxyEndpoint& process_endpoint();

// 128 random bits as 32 lower-case hexadecimal digits.
std::string random_token();

// Letters, digits and "-._~" stay; every other byte becomes %XX (upper case).
using kestro::percent_encode;

// "http://127.0.0.1:<port>/stream?url=<encoded>[&userAgent=<encoded>][&referer=<encoded>]&token=<token>":
// the channel's headers ride inside the address the token guards.
std::string proxy_url(std::uint16_t port, std::string_view token, std::string_view original_url,
                      const ChannelHeaders& channel = {});

// The bodies of `get_proxy_url` and `get_proxy_port`. A header value with a
// control character fails as channel_header_fields says.
Result<std::string> get_proxy_url(const ProxyEndpoint& endpoint, std::string_view original_url,
                                  const ChannelHeaders& channel = {});
Result<std::uint16_t> get_proxy_port(const ProxyEndpoint& endpoint);

}  // namespace kestro::proxy
