#include "core/net/text_codec.h"

#include <simdjson.h>
#include <zlib.h>

#include <array>

namespace kestro::net {

bool is_valid_utf8(std::string_view bytes) { return simdjson::validate_utf8(bytes.data(), bytes.size()); }

namespace {

// Length of the valid sequence starting at `i`, or the length of its maximal
// invalid subpart as a negative number.
int sequence_length(const unsigned char* s, std::size_t n, std::size_t i) {
  const unsigned char c = s[i];
  if (c < 0x80) return 1;
  int need;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int k = 1; k <= need; ++k) {
    if (i + k >= n) return -k;
    const unsigned char b = s[i + k];
    const unsigned char l = k == 1 ? lo : 0x80;
    const unsigned char h = k == 1 ? hi : 0xBF;
    if (b < l || b > h) return -k;
  }
  return need + 1;
}

}  // namespace

std::string utf8_lossy(std::string bytes) {
  if (is_valid_utf8(bytes)) return bytes;
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  out.reserve(n + 16);
  std::size_t i = 0;
  while (i < n) {
    const int len = sequence_length(s, n, i);
    if (len > 0) {
      out.append(bytes, i, static_cast<std::size_t>(len));
      i += static_cast<std::size_t>(len);
    } else {
      out.append("\xEF\xBF\xBD");
      i += static_cast<std::size_t>(-len);
    }
  }
  return out;
}

std::optional<std::string> gunzip(std::string_view data) {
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
    out.append(block.data(), block.size() - z.avail_out);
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
