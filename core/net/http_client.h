// The core's one HTTP client facility (libcurl). A client is built from a
// named request profile; every outbound request of the core goes through it.
// Only http and https are spoken, also across redirects.
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/common/result.h"

namespace kestro::net {

using Header = std::pair<std::string, std::string>;
using Headers = std::vector<Header>;

enum class Profile {
  SharedRelay,  // the stream relay's one long-lived client
  Xtream,       // authenticate / live categories / series categories / series info / epg
  XtreamLive,   // get_live_streams
  XtreamList,   // get_vod_streams, get_series
  XtreamBare,   // get_vod_categories: no User-Agent at all
  Browser,      // fallback download of fetch_playlist
  Download,     // fetch_and_parse_playlist
  Update,       // download_update
  Fetch,        // proxy_stream, proxy_hls_manifest
};

struct ProfileSettings {
  std::optional<std::string> user_agent;  // absent: no User-Agent header
  std::optional<std::chrono::milliseconds> total_timeout;
  std::optional<std::chrono::milliseconds> connect_timeout;
  // No byte received for this long, once the response head has arrived,
  // ends the transfer ("too slow"); absent: wait as long as the server keeps
  // the connection open. Before the head only the total limit counts.
  std::optional<std::chrono::seconds> stall_timeout;
  // The most bytes an answer may have once decoded; a larger one ends the
  // transfer with answer_too_large(). Absent: no limit (the relay streams
  // in constant memory).
  std::optional<std::uint64_t> body_limit;
  int redirect_limit = 10;
  std::optional<int> idle_connections_per_host;
  bool no_delay = true;
  Headers fixed_headers;  // in order
};

const ProfileSettings& settings_of(Profile profile);

// The browser identity of the browser profile, also handed to the external
// transfer tool of the playlist download.
inline constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
    "Safari/537.36";
inline constexpr std::string_view kBrowserAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr std::string_view kBrowserAcceptLanguage = "en-US,en;q=0.9";

// True when `url` names an http or https address (the only schemes the core
// speaks). Requests send an address as encode_request_address() gives it:
// spaces and the like encoded, control characters refused.
bool is_http_url(std::string_view url);

// "answer too large: more than 512 MiB once decoded": the failure of an
// answer that passes its limit.
std::string answer_too_large(std::uint64_t limit);

struct Request {
  std::string url;
  Headers headers{};  // added after the profile's fixed headers, in order
  bool head = false;  // HEAD instead of GET
  // Tests may shorten the profile's time limits.
  std::optional<std::chrono::milliseconds> total_timeout{};
  std::optional<std::chrono::seconds> stall_timeout{};
  // A smaller (or, in tests, any) limit than the profile's for this answer.
  std::optional<std::uint64_t> body_limit{};
};

struct ResponseHead {
  long status = 0;
  Headers headers;  // of the final response, names as the server sent them
  std::string effective_url;
  std::optional<std::int64_t> content_length;

  // First value of a header, case-insensitive name.
  std::optional<std::string> header(std::string_view name) const;
};

struct Response {
  ResponseHead head;
  // Decoded (gzip / br / deflate), unless the request asked for
  // "Accept-Encoding: identity": then the bytes as they came.
  std::string body;
};

// Streamed delivery. on_head is called once before the first chunk; either
// callback returns false to abort the transfer (the request then ends with
// the error "aborted"). Callbacks may block: a slow consumer slows the read.
struct StreamCallbacks {
  std::function<bool(const ResponseHead&)> on_head;
  std::function<bool(std::string_view chunk)> on_chunk;
  // Asked about once a second even while nothing arrives; false ends the
  // transfer ("aborted"), so a silent upstream is dropped once nobody wants it.
  std::function<bool()> keep_going{};
  // Asked before each new connection with the address it is about to reach
  // (after name resolution, on every redirect hop); false refuses it.
  std::function<bool(const sockaddr& address)> allow_connection{};
};

class HttpClient {
 public:
  // Fails when the underlying library cannot be initialised.
  static Result<std::unique_ptr<HttpClient>> create(Profile profile);
  virtual ~HttpClient() = default;

  // The whole body. Transport errors come back as a readable description
  // without the request's address. A transfer made for a command call that
  // the page has cancelled (see core/common/cancel.h) ends with "cancelled".
  virtual Result<Response> get(const Request& request) = 0;
  // The body in chunks as they arrive.
  virtual Result<ResponseHead> stream(const Request& request, const StreamCallbacks& callbacks) = 0;
};

// The relay's process-wide client, created on first use; safe for use from
// many threads at once. Its creation failing ends the process with
// "Failed to create global HTTP client".
HttpClient& shared_relay_client();

}  // namespace kestro::net
