// What the relay decides about one request, as plain functions: query
// decoding, request classification, the content-type guess, the header
// rules in both directions, the cross-origin preflight and the access
// token. The server only moves bytes according to these answers.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/net/http_client.h"

namespace kestro::proxy {

using QueryMap = std::map<std::string, std::string, std::less<>>;

// application/x-www-form-urlencoded decoding: '+' is a space, %XX a byte,
// a stray '%' stays; invalid UTF-8 becomes U+FFFD. A repeated name keeps
// its last value.
QueryMap parse_query(std::string_view query);

// The second decoding of the `url` value: every %XX (either case) becomes
// its byte, other '%' stay; a result that is not UTF-8 becomes empty. A
// value without '%' is returned unchanged.
std::string decode_url_again(std::string_view value);

struct RequestClass {
  bool file = false;   // "/movie/", "/series/" or a video file extension
  bool image = false;  // an image file extension
};

// Case-sensitive, on the whole URL including its query.
RequestClass classify(std::string_view url);

// The content type assumed when the upstream names none.
std::string_view guess_content_type(std::string_view url);

// Visible ASCII, space and tab: anything else makes a header count as absent.
bool is_visible_ascii(std::string_view value);

// The headers sent upstream, in order: Accept, Connection, the incoming
// Range, then the channel's own fields (User-Agent, Referer) when the
// address carried them.
net::Headers upstream_request_headers(std::optional<std::string_view> range, const net::Headers& channel = {});

// The four upstream headers the relay passes on, each absent when not sent
// or not visible ASCII.
struct UpstreamFacts {
  std::optional<std::string> content_type;
  std::optional<std::string> content_length;
  std::optional<std::string> content_range;
  std::optional<std::string> accept_ranges;
};
UpstreamFacts read_upstream_facts(const net::ResponseHead& head);

// The relayed response's headers, in order. `origin` is the incoming
// request's Origin header, which the cross-origin layer echoes back.
net::Headers relay_response_headers(const UpstreamFacts& facts, std::string_view url, RequestClass request_class,
                                    std::optional<std::string_view> origin);

// A request as the server read it.
struct IncomingRequest {
  std::string_view method;
  std::string_view target;  // path and query
  std::optional<std::string_view> origin;
  std::optional<std::string_view> range;
  std::optional<std::string_view> access_control_request_method;
  std::optional<std::string_view> access_control_request_headers;
};

// What the relay checks requests against.
struct RelayGuard {
  std::string token;           // required as the `token` query parameter
  std::uint16_t own_port = 0;  // the relay never relays to itself
};

// An answer made without contacting the upstream.
struct PlainAnswer {
  unsigned status = 200;
  std::string body;  // plain text; empty for preflights
  net::Headers headers;
};

struct RelayPlan {
  std::string url;
  RequestClass request_class;
  net::Headers upstream_headers;
  bool head_only = false;  // HEAD: the upstream body is not relayed
  std::optional<std::string> origin;
};

using Decision = std::variant<PlainAnswer, RelayPlan>;

Decision plan_request(const IncomingRequest& request, const RelayGuard& guard);

// A Content-Length value as a number: digits only, within 64 bits.
std::optional<std::uint64_t> length_value(std::string_view text);

// True when a connection to `address` (resolved, as the system will dial it)
// reaches the relay itself: a loopback or unspecified address, in either
// family or v4-mapped, on the relay's port.
bool leads_to_relay(const sockaddr& address, std::uint16_t own_port);

// The body of a 502 answer.
std::string upstream_error_body(std::string_view reason);

// Constant-time comparison for the access token.
bool same_token(std::string_view given, std::string_view expected);

}  // namespace kestro::proxy
