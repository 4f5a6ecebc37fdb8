// A panel answer of any shape: checked, regrouped and written out again
// without a crash.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/net/epg_regroup.h"
#include "core/net/json_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!kestro::net::check_json(text).ok()) return 0;
  auto answer = nlohmann::json::parse(text, nullptr, false);
  if (answer.is_discarded()) return 0;
  kestro::net::regroup_short_epg(answer);
  (void)answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return 0;
}
