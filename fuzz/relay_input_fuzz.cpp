// libFuzzer target for what the relay reads from outside: the request
// target (query decoding, token check, URL checks, classification, the
// content-type guess) and the fetch commands' text rules.
//   fuzz/run.sh [seconds]
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/common/utf8.h"
#include "core/proxy/body_text.h"
#include "core/proxy/relay_rules.h"
#include "core/proxy/url_text.h"

using namespace kestro::proxy;
using kestro::is_valid_utf8;
using kestro::utf8_lossy;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  IncomingRequest request;
  request.method = size % 3 == 0 ? "OPTIONS" : "GET";
  const std::string target = "/stream?token=t&" + std::string(input);
  request.target = target;
  request.access_control_request_method = input.substr(0, size % 8);
  request.access_control_request_headers = input;
  const auto decision = plan_request(request, RelayGuard{"t", 4242});
  if (const auto* plan = std::get_if<RelayPlan>(&decision)) {
    // Whatever is relayed is an http(s) address without spaces or control
    // characters, and never the relay itself.
    for (unsigned char c : plan->url) {
      if (c <= 0x20 || c == 0x7F) std::abort();
    }
    const auto authority = parse_authority(plan->url);
    if (!authority || (authority->scheme != "http" && authority->scheme != "https")) std::abort();
    if (authority->host == "127.0.0.1" && authority->port == 4242) std::abort();
    (void)classify(plan->url);
    (void)guess_content_type(plan->url);
  }

  const std::string again = decode_url_again(input);
  if (!again.empty() && input.find('%') != std::string_view::npos && !is_valid_utf8(again)) std::abort();
  if (!is_valid_utf8(utf8_lossy(input))) std::abort();
  (void)mask_url_password(input);
  (void)request_origin(input);
  (void)decode_body_text(input, input.substr(0, size % 40));
  return 0;
}
