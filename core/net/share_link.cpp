#include "core/net/share_link.h"

#include "core/net/text_codec.h"

namespace kestro::net {
namespace {

// The id is taken from an address and placed into another: keep its
// existing escapes, encode anything that could start a new parameter.
std::string encode_id(std::string_view id) {
  std::string out;
  for (char c : id) {
    if (c == '%') {
      out.push_back(c);
    } else {
      out += percent_encode(std::string_view(&c, 1));
    }
  }
  return out;
}

std::string id_after(const std::string& url, std::string_view marker, std::string_view stops) {
  const auto start = url.find(marker);
  if (start == std::string::npos) return {};
  const auto from = start + marker.size();
  const auto end = url.find_first_of(stops, from);
  return url.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

}  // namespace

const ShareService& configured_share_service() {
  static const ShareService service{KESTRO_SHARE_HOST, KESTRO_SHARE_DOWNLOAD_PREFIX};
  return service;
}

std::string rewrite_share_link(const std::string& url, const ShareService& service) {
  std::string id;
  if (url.find(service.host + "/file/d/") != std::string::npos) id = id_after(url, "/file/d/", "/?#");
  if (id.empty() && url.find(service.host + "/open?id=") != std::string::npos) id = id_after(url, "?id=", "&#");
  if (id.empty()) return url;
  return service.download_prefix + encode_id(id);
}

}  // namespace kestro::net
