/*
 * Holds the relay's port and token and builds the local addresses that carry them. The token is
 * fixed at construction, while the port arrives later through publish_port, possibly from another
 * thread. Until then get_proxy_url and get_proxy_port fail instead of returning an unusable
 * address.
 */
#include "core/proxy/proxy_endpoint.h"

#include <random>

namespace kestro::proxy {

ProxyEndpoint::ProxyEndpoint(std::string token) : token_(std::move(token)) {}

void ProxyEndpoint::publish_port(std::uint16_t port) {
  std::uint32_t expected = kUnset;
  // Succeeds only while the value is still kUnset: after 5000, publishing 6000 leaves 5000. kUnset
  // lies outside the 16-bit range, so it cannot collide with a port.
  port_.compare_exchange_strong(expected, port, std::memory_order_acq_rel);
}

std::optional<std::uint16_t> ProxyEndpoint::port() const {
  const std::uint32_t value = port_.load(std::memory_order_acquire);
  if (value == kUnset) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

ProxyEndpoint& process_endpoint() {
  // Initialised once, even when several threads call at the same time, so all callers share one
  // token.
  static ProxyEndpoint endpoint(random_token());
  return endpoint;
}

std::string random_token() {
  // std::random_device reads the kernel's random source.
  std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  for (int word = 0; word < 4; ++word) {
    std::uint32_t bits = source();
    // Eight digits per 32-bit word, lowest four bits first: 0x1F becomes "f1000000".
    for (int nibble = 0; nibble < 8; ++nibble) {
      token.push_back(kHex[bits & 0xF]);
      bits >>= 4;
    }
  }
  return token;
}

std::string proxy_url(std::uint16_t port, std::string_view token, std::string_view original_url,
                      const ChannelHeaders& channel) {
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/stream?url=" + percent_encode(original_url);
  if (channel.user_agent && !channel.user_agent->empty()) url += "&userAgent=" + percent_encode(*channel.user_agent);
  if (channel.referer && !channel.referer->empty()) url += "&referer=" + percent_encode(*channel.referer);
  // Appended without encoding, so the token must consist of URL characters; the hexadecimal digits
  // of random_token do.
  return url + "&token=" + std::string(token);
}

Result<std::string> get_proxy_url(const ProxyEndpoint& endpoint, std::string_view original_url,
                                  const ChannelHeaders& channel) {
  const auto port = endpoint.port();
  if (!port) return fail("Proxy server not started");
  // Only the check matters here; the fields are built again when the relay receives the address.
  if (auto fields = channel_header_fields(channel); !fields) return fail(fields.error());
  return proxy_url(*port, endpoint.token(), original_url, channel);
}

Result<std::uint16_t> get_proxy_port(const ProxyEndpoint& endpoint) {
  const auto port = endpoint.port();
  if (!port) return fail("Proxy not started");
  return *port;
}

}  // namespace kestro::proxy
