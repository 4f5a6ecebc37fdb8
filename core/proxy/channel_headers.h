// Request headers a channel of an M3U playlist asks for (its user agent and
// referer), which the page passes with the relay address or the fetch
// command so that every path to that channel's server sends them.
#pragma once

#include <optional>
#include <string>

#include "core/common/result.h"
#include "core/net/http_client.h"

namespace kestro::proxy {

struct ChannelHeaders {
  std::optional<std::string> user_agent;
  std::optional<std::string> referer;
};

// "User-Agent" and "Referer" fields for the values present and not empty.
// A value with a control character could start another header line and is
// refused: "Invalid user agent: control characters are not allowed"
// (likewise "Invalid referer: …").
Result<net::Headers> channel_header_fields(const ChannelHeaders& channel);

}  // namespace kestro::proxy
