// Share links of the supported public file-sharing service, rewritten to
// its direct-download address.
#pragma once

#include <string>
#include <string_view>

namespace kestro::net {

struct ShareService {
  std::string host;             // e.g. "files.example.com"
  std::string download_prefix;  // direct-download address up to the id ("https://host/uc?export=download&id=")
};

// The build's configured service.
const ShareService& configured_share_service();

// "<host>/file/d/<id>…" or "<host>/open?id=<id>…" → download_prefix + id;
// any other address (or an empty id) is returned unchanged.
std::string rewrite_share_link(const std::string& url, const ShareService& service);

}  // namespace kestro::net
