// Small, dependency-free readings of an absolute URL: its scheme, host and
// port, the request origin sent as Referer/Origin, and the form with the
// account password masked for messages and logs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestro::proxy {

struct UrlAuthority {
  std::string scheme;                 // lower case
  std::string host;                   // lower case, without user information or port
  std::optional<std::uint16_t> port;  // as written; absent when not given
};

// `scheme://[userinfo@]host[:port]...`; nullopt when it does not parse, has
// no host, or its authority holds a byte no user part or host can hold (a
// space, a control character, one of "<>\^`{|}).
std::optional<UrlAuthority> parse_authority(std::string_view url);

// "<scheme>://<host>", or empty when the URL does not parse.
std::string request_origin(std::string_view url);

// Replaces the value of a `password` query parameter and, after "/live/",
// "/movie/" or "/series/", the second path segment (the first is the user
// name) by "***".
std::string mask_url_password(std::string_view url);

}  // namespace kestro::proxy
