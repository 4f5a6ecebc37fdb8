#include "core/net/native_http.h"

#include "core/net/http_client.h"
#include "core/net/text_codec.h"

namespace kestro::net {
namespace {
// What the page reads this way is small (the update server's release list
// is a few kilobytes); the answer is held whole and handed on as JSON.
constexpr std::uint64_t kNativeAnswerLimit = std::uint64_t{64} * 1024 * 1024;
}  // namespace

Outcome http_get(const std::string& url, std::chrono::milliseconds limit) {
  if (!is_http_url(url)) return fail("HTTP request failed: only http and https addresses can be requested");
  auto client = HttpClient::create(Profile::Update);
  if (!client) return fail("HTTP request failed: " + client.error());
  Request request{url, {}, false, limit};
  request.body_limit = kNativeAnswerLimit;
  auto response = client.value()->get(request);
  if (!response) return fail("HTTP request failed: " + response.error());
  return Reply{nlohmann::json{{"status", response->head.status}, {"body", utf8_lossy(response->body)}}};
}

}  // namespace kestro::net
