// Any bytes, fed in pieces of any size, parse without a crash, and the
// result always serialises to valid JSON.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/net/m3u_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  kestro::net::M3uParser parser;
  for (std::size_t i = 0; i < text.size(); i += piece) parser.feed(text.substr(i, piece));
  const auto playlist = parser.finish();
  const std::string json = kestro::net::playlist_json(playlist);
  if (!nlohmann::json::accept(json)) std::abort();
  // Fed whole, the same result.
  kestro::net::M3uParser whole;
  whole.feed(text);
  if (kestro::net::playlist_json(whole.finish()) != json) std::abort();
  return 0;
}
