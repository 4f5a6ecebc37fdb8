// The bridge between the page and the dispatcher, apart from any transport:
// it checks who is calling, reads the arguments and encodes the outcome.
// A platform backend only moves the bytes of a request and its response.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell/dispatcher.h"

namespace kestro::shell {

// Arguments larger than this are refused without being parsed.
inline constexpr std::size_t kMaxRequestBody = std::size_t{64} * 1024 * 1024;

struct BridgeRequest {
  std::string command;                // already percent-decoded
  std::optional<std::string> origin;  // the page's Origin header
  std::string body;                   // JSON object of arguments
  bool body_too_large = false;        // the transport stopped reading early
  // The page's number for a call it may cancel later ("?call=<id>" on the
  // command's address); cancel_call with that id ends the call early.
  std::optional<std::string> call_id{};
};

enum class ResponseKind { Json, Bytes, Failure };

struct BridgeResponse {
  int status = 200;
  ResponseKind kind = ResponseKind::Json;
  std::string body;  // JSON text, raw bytes or the failure text

  std::string_view content_type() const;
};

class Bridge {
 public:
  using Respond = std::function<void(BridgeResponse)>;

  Bridge(Dispatcher& dispatcher, std::vector<std::string> allowed_origins)
      : dispatcher_(dispatcher), allowed_origins_(std::move(allowed_origins)) {}

  bool origin_allowed(const std::optional<std::string>& origin) const;

  // `respond` is called exactly once, possibly on a worker thread.
  void handle(BridgeRequest request, Respond respond);

 private:
  Dispatcher& dispatcher_;
  std::vector<std::string> allowed_origins_;
};

// The call id in a command address's query ("ipc://localhost/x?call=7"):
// letters, digits, '-' and '_' only, at most 64 of them; anything else is no id.
std::optional<std::string> call_id_of(std::string_view address);

// Encodes a command outcome as the response the page reads.
BridgeResponse encode_outcome(Outcome outcome);

}  // namespace kestro::shell
