/*
 * Fetches one resource into memory and returns it as text or as bytes. Both commands go through
 * fetch, which checks the channel's values, creates a client, builds the headers with
 * fetch_headers and collects the body through two callbacks. The commands differ in the request
 * headers, the size limit and what they make of the collected body. Failures come back as finished
 * messages that the commands pass on unchanged.
 */
#include "core/proxy/fetch_commands.h"

#include "core/net/status_reason.h"
#include "core/proxy/body_text.h"
#include "core/proxy/url_text.h"

namespace kestro::proxy {
namespace {

// A playlist is text a player reads whole: the longest real ones (a film of
// three hours in two-second segments) are about 1 MB. Segments have the
// profile's larger limit.
constexpr std::uint64_t kManifestLimit = std::uint64_t{64} * 1024 * 1024;

// "404 Not Found"
std::string status_text(long status) {
  const auto phrase = net::reason_phrase(status);
  return std::to_string(status) + " " + (phrase.empty() ? std::string("<unknown status code>") : std::string(phrase));
}

struct Fetched {
  net::ResponseHead head;
  std::string body;
};

// One GET with a fresh client. Failure texts are complete; `read_failure`
// is the prefix for a body that breaks off.
Result<Fetched> fetch(FetchKind kind, const std::string& url, const FetchOptions& options,
                      std::string_view read_failure) {
  const std::string shown = mask_url_password(url);
  // Checked before a client exists, so a bad channel value fails without any network traffic.
  auto channel = channel_header_fields(options.channel);
  if (!channel) return fail(channel.error());
  auto client = net::HttpClient::create(net::Profile::Fetch);
  if (!client) return fail("Failed to create client: " + client.error());

  net::Request request;
  request.url = url;
  request.headers = fetch_headers(kind, url, channel.value());
  request.total_timeout = options.total_timeout;
  if (kind == FetchKind::Manifest) request.body_limit = kManifestLimit;
  // Comes after the manifest limit so that an explicit option overrides it.
  if (options.body_limit) request.body_limit = options.body_limit;

  Fetched fetched;
  bool head_seen = false;
  bool status_ok = false;
  net::StreamCallbacks callbacks;
  // The callbacks write to locals of this call by reference, so they are valid only while stream()
  // runs.
  callbacks.on_head = [&](const net::ResponseHead& head) {
    head_seen = true;
    fetched.head = head;
    status_ok = head.status >= 200 && head.status <= 399;
    if (status_ok && head.content_length && *head.content_length > 0) {
      // The announced length is only a hint: an answer claiming 10 GB reserves 64 MiB, and the
      // string grows from there as chunks really arrive.
      fetched.body.reserve(static_cast<std::size_t>(std::min<std::int64_t>(*head.content_length, 64 << 20)));
    }
    return status_ok;  // an error status ends the exchange without its body
  };
  callbacks.on_chunk = [&](std::string_view chunk) {
    fetched.body.append(chunk);
    return true;
  };

  auto result = client.value()->stream(request, callbacks);
  // Tested before the result, because on_head ended the exchange on purpose here; the message
  // should name the status, not the interruption that followed.
  if (head_seen && !status_ok) {
    return fail("HTTP error: " + status_text(fetched.head.status) + " for URL: " + shown);
  }
  if (!result) {
    if (!head_seen) return fail("Request failed: " + result.error() + " for URL: " + shown);
    // The head had arrived with a good status, so the failure concerns the body and the partial
    // data is dropped.
    return fail(std::string(read_failure) + result.error());
  }
  if (!head_seen) fetched.head = result.value();
  return fetched;
}

}  // namespace

net::Headers fetch_headers(FetchKind kind, std::string_view url, const net::Headers& channel) {
  net::Headers headers{{"Accept", "*/*"}, {"Accept-Encoding", "identity"}, {"Connection", "keep-alive"}};
  if (kind == FetchKind::Stream) headers.emplace_back("Icy-MetaData", "1");
  const auto from_channel = [&](std::string_view name) -> const std::string* {
    // Names are compared exactly, which works because channel_header_fields spells them
    // "User-Agent" and "Referer".
    for (const auto& [field, value] : channel) {
      if (field == name) return &value;
    }
    return nullptr;
  };
  const std::string origin = request_origin(url);
  if (const std::string* referer = from_channel("Referer")) {
    headers.emplace_back("Referer", *referer);
  } else if (!origin.empty()) {
    headers.emplace_back("Referer", origin);
  }
  // Origin is still the request's own origin when the channel supplies its own Referer.
  if (!origin.empty()) headers.emplace_back("Origin", origin);
  if (const std::string* agent = from_channel("User-Agent")) headers.emplace_back("User-Agent", *agent);
  return headers;
}

Result<std::string> proxy_hls_manifest(const std::string& url, const FetchOptions& options) {
  auto fetched = fetch(FetchKind::Manifest, url, options, "Failed to read manifest: ");
  if (!fetched) return fail(fetched.error());
  return decode_body_text(fetched->body, fetched->head.header("Content-Type"));
}

Result<Bytes> proxy_stream(const std::string& url, const FetchOptions& options) {
  auto fetched = fetch(FetchKind::Stream, url, options, "Failed to read response: ");
  if (!fetched) return fail(fetched.error());
  const std::string& body = fetched->body;
  // Copies the body, so for a moment two copies of it are in memory.
  return Bytes{std::vector<std::uint8_t>(body.begin(), body.end())};
}

}  // namespace kestro::proxy
