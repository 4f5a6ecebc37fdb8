// Byte and text helpers of the downloads: percent-encoding, UTF-8 with
// replacement characters, gunzip.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/common/text.h"

namespace kestro::net {

// Every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) as %XX, so a
// value can be placed in a query or a path segment as it is.
using kestro::percent_encode;

// The bytes as UTF-8 text; each invalid sequence becomes U+FFFD (one per
// maximal invalid subpart, as browsers and Rust's from_utf8_lossy do).
std::string utf8_lossy(std::string bytes);

bool is_valid_utf8(std::string_view bytes);

// A whole gzip stream (members one after another), decoded in 32 KiB blocks;
// nothing when the data is not gzip or is cut short.
std::optional<std::string> gunzip(std::string_view data);

}  // namespace kestro::net
