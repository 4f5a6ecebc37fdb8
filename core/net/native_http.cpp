#include "core/net/native_http.h"

#include "core/net/http_client.h"
#include "core/net/text_codec.h"

namespace kestro::net {

Outcome http_get(const std::string& url, std::chrono::milliseconds limit) {
  if (!is_http_url(url)) return fail("HTTP request failed: only http and https addresses can be requested");
  auto client = HttpClient::create(Profile::Update);
  if (!client) return fail("HTTP request failed: " + client.error());
  auto response = client.value()->get(Request{url, {}, false, limit});
  if (!response) return fail("HTTP request failed: " + response.error());
  return Reply{nlohmann::json{{"status", response->head.status}, {"body", utf8_lossy(response->body)}}};
}

}  // namespace kestro::net
