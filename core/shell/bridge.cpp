/*
 * Takes one request from the page through to its response. Bridge::handle refuses a foreign
 * origin, an oversized body or arguments that are not a JSON object, each with its own status, and
 * hands the rest to the dispatcher. The outcome comes back through a callback, where
 * encode_outcome turns it into a status, a kind and a body. Failures met after the handover,
 * including an unknown command, are sent as status 500 with their text.
 */
#include "core/shell/bridge.h"

#include <algorithm>
#include <variant>

namespace kestro::shell {
namespace {

BridgeResponse failure(int status, std::string text) {
  return BridgeResponse{status, ResponseKind::Failure, std::move(text)};
}

}  // namespace

std::string_view BridgeResponse::content_type() const {
  switch (kind) {
    case ResponseKind::Json:
      return "application/json";
    case ResponseKind::Bytes:
      return "application/octet-stream";
    case ResponseKind::Failure:
      return "text/plain; charset=utf-8";
  }
  return "text/plain";
}

BridgeResponse encode_outcome(Outcome outcome) {
  if (!outcome) return failure(500, outcome.error());
  return std::visit(
      [](auto&& reply) -> BridgeResponse {
        using T = std::decay_t<decltype(reply)>;
        if constexpr (std::is_same_v<T, RawJson>) {
          return {200, ResponseKind::Json, std::move(reply.text)};
        } else if constexpr (std::is_same_v<T, Bytes>) {
          return {200, ResponseKind::Bytes, std::string(reply.data.begin(), reply.data.end())};
        } else {
          // Texts from the network may hold invalid UTF-8; never let that
          // fail the encoding.
          return {200, ResponseKind::Json, reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
        }
      },
      std::move(outcome.value()));
}

std::optional<std::string> call_id_of(std::string_view address) {
  const auto question = address.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = address.substr(question + 1);
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (!pair.starts_with("call=")) continue;
    const std::string_view id = pair.substr(5);
    const bool plain = !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    if (plain) return std::string(id);
    return std::nullopt;
  }
  return std::nullopt;
}

// The comparison is exact, so scheme, host and port must be spelled as in the list; a request
// without an Origin is refused.
bool Bridge::origin_allowed(const std::optional<std::string>& origin) const {
  return origin && std::find(allowed_origins_.begin(), allowed_origins_.end(), *origin) != allowed_origins_.end();
}

void Bridge::handle(BridgeRequest request, Respond respond) {
  if (!origin_allowed(request.origin)) {
    respond(failure(403, "forbidden: commands are answered only for the application's own page"));
    return;
  }
  // The flag covers a body the transport cut short, whose size alone may be under the limit. The
  // text repeats the value of kMaxRequestBody and must change with it.
  if (request.body_too_large || request.body.size() > kMaxRequestBody) {
    respond(failure(413, "invalid request: arguments larger than 64 MiB"));
    return;
  }
  if (request.body.empty()) {
    respond(failure(400, "invalid request: empty body, expected a JSON object of arguments"));
    return;
  }
  auto args = nlohmann::json::parse(request.body, nullptr, /*allow_exceptions=*/false);
  if (args.is_discarded()) {
    respond(failure(400, "invalid request: arguments are not valid JSON"));
    return;
  }
  if (!args.is_object()) {
    respond(failure(400, "invalid request: expected a JSON object of arguments"));
    return;
  }
  // args may die when this function returns, because dispatch decodes it into its own Args before
  // posting any work.
  dispatcher_.dispatch(
      request.command, args,
      [respond = std::move(respond)](Outcome outcome) { respond(encode_outcome(std::move(outcome))); },
      request.call_id);
}

}  // namespace kestro::shell
