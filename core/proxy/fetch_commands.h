// `proxy_hls_manifest` and `proxy_stream`: fetch one resource whole, with
// the headers media players send, for the interface's HLS loader.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/reply.h"
#include "core/net/http_client.h"
#include "core/proxy/channel_headers.h"

namespace kestro::proxy {

enum class FetchKind { Manifest, Stream };

struct FetchOptions {
  // Shortens the profile's 60-second limit (tests).
  std::optional<std::chrono::milliseconds> total_timeout{};
  // Replaces the limit on the answer's size (tests).
  std::optional<std::uint64_t> body_limit{};
  // The channel's own user agent and referer, sent instead of the player's.
  ChannelHeaders channel{};
};

// The request headers, in order, for `url`: Accept, Accept-Encoding,
// Connection, (Icy-MetaData,) Referer and Origin; the channel's referer
// replaces the request origin as Referer, and its user agent is added last
// (it replaces the profile's). `channel` holds checked fields
// (channel_header_fields).
net::Headers fetch_headers(FetchKind kind, std::string_view url, const net::Headers& channel = {});

// The body as text.
Result<std::string> proxy_hls_manifest(const std::string& url, const FetchOptions& options = {});
// The body as bytes (a Uint8Array in the interface).
Result<Bytes> proxy_stream(const std::string& url, const FetchOptions& options = {});

}  // namespace kestro::proxy
