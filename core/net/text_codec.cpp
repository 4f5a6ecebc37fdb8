#include "core/net/text_codec.h"

#include <zlib.h>

#include <array>

namespace kestro::net {

std::optional<std::string> gunzip(std::string_view data, std::uint64_t limit, bool* too_large) {
  if (too_large != nullptr) *too_large = false;
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  std::string out;
  std::array<char, 32 * 1024> block;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  bool ended = false;  // at least one whole member decoded, and nothing cut short
  while (true) {
    z.next_out = reinterpret_cast<Bytef*>(block.data());
    z.avail_out = static_cast<uInt>(block.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = block.size() - z.avail_out;
    if (out.size() + produced > limit) {
      if (too_large != nullptr) *too_large = true;
      ended = false;
      break;
    }
    out.append(block.data(), produced);
    if (rc == Z_STREAM_END) {
      ended = true;
      // Another member follows (files joined with cat); anything else after
      // a member (zero padding of a block device or a tape archive, stray
      // bytes) is left out, as gzip itself does.
      const bool another = z.avail_in >= 2 && z.next_in[0] == 0x1F && z.next_in[1] == 0x8B;
      if (!another || inflateReset(&z) != Z_OK) break;
      continue;
    }
    if (rc != Z_OK) {
      ended = false;  // corrupt data, or cut short (Z_BUF_ERROR with no input left)
      break;
    }
    if (z.avail_in == 0 && z.avail_out != 0) {
      ended = false;
      break;
    }
  }
  inflateEnd(&z);
  if (!ended) return std::nullopt;
  return out;
}

}  // namespace kestro::net
