// Byte and text helpers of the downloads: percent-encoding, UTF-8 with
// replacement characters, gunzip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/text.h"
#include "core/common/utf8.h"

namespace kestro::net {

// Every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) as %XX, so a
// value can be placed in a query or a path segment as it is.
using kestro::percent_encode;

// The bytes as UTF-8 text; each invalid sequence becomes U+FFFD (one per
// maximal invalid subpart, as browsers and Rust's from_utf8_lossy do).
using kestro::is_valid_utf8;
using kestro::utf8_lossy;

// A whole gzip stream (members one after another), decoded in 32 KiB blocks;
// nothing when the data is not gzip or is cut short, and nothing either
// (with `*too_large` set) once the decoded text would pass `limit` bytes.
std::optional<std::string> gunzip(std::string_view data, std::uint64_t limit = UINT64_MAX, bool* too_large = nullptr);

}  // namespace kestro::net
