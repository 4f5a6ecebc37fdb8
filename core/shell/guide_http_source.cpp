/*
 * Streams a guide document over HTTP to a callback, piece by piece, and offers a pause that can be
 * interrupted. Both watch the same cancel request, so a cancelled call ends either one early. The
 * announced size belongs to the latest fetch and is forgotten when the next one starts its
 * transfer.
 */
#include "core/shell/guide_http_source.h"

#include <thread>

#include "core/common/cancel.h"
#include "core/common/text.h"
#include "core/net/http_client.h"

namespace kestro::shell {

namespace {
// No byte for this long fails the attempt; a large guide may take minutes in all.
constexpr std::chrono::seconds kStall{30};
}  // namespace

Status HttpGuideSource::fetch(const std::string& address, const std::function<bool(std::string_view)>& piece) {
  const auto encoded = encode_request_address(address);
  if (!encoded || !net::is_http_url(*encoded)) return fail("unsupported address: only http and https can be fetched");
  auto client = net::HttpClient::create(net::Profile::Download);
  if (!client) return fail(client.error());
  net::Request request{*encoded, {}, false, std::nullopt, kStall};
  long status = 0;
  announced_.reset();
  net::StreamCallbacks callbacks{[&](const net::ResponseHead& head) {
                                   status = head.status;
                                   // A missing or zero length leaves the size unknown.
                                   if (head.content_length && *head.content_length > 0) {
                                     announced_ = static_cast<std::uint64_t>(*head.content_length);
                                   }
                                   return head.status >= 200 && head.status < 300;
                                 },
                                 [&](std::string_view chunk) { return piece(chunk); },
                                 [] { return !cancel_requested(); }};
  const auto head = client.value()->stream(request, callbacks);
  // The HTTP status is looked at before the stream's own error, so a refused response reads as
  // "HTTP 404" rather than as an aborted transfer. Status 0 means that no response head arrived.
  if (status != 0 && (status < 200 || status >= 300)) return fail("HTTP " + std::to_string(status));
  if (!head) return fail(head.error());
  return ok_status();
}

void HttpGuideSource::pause(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  // Sleeps in slices of 50 ms, so a cancel is noticed within about one slice. The pause may
  // overrun by as much.
  while (std::chrono::steady_clock::now() < until && !cancel_requested()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace kestro::shell
