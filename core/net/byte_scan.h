// Finding marker bytes in text many bytes at a time, as the parsers' hot
// loops need: line feeds over a whole piece, and the quotes and commas of
// one 64-byte block as bit masks (bit i stands for byte i).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kestro::net {

// The instructions a scan may use, each level including those below it.
enum class ScanLevel : std::uint8_t { kPlain, kSse2, kAvx2 };

// The highest level the processor running us has.
ScanLevel best_scan_level();

// Writes the offset of every line feed in `text` to `out` (room for
// text.size() offsets; at most 4 GiB of text) and returns how many there
// are. A level above best_scan_level() counts as that one.
std::size_t find_line_feeds(std::string_view text, std::uint32_t* out, ScanLevel level = best_scan_level());

struct QuoteCommaMasks {
  std::uint64_t quotes = 0;
  std::uint64_t commas = 0;
};

// The double quotes and commas of the 64 bytes at `block`.
inline QuoteCommaMasks quotes_and_commas(const char* block) {
  QuoteCommaMasks m;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i comma = _mm_set1_epi8(',');
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * part));
    const auto q = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
    const auto c = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
    m.quotes |= std::uint64_t{q} << (16 * part);
    m.commas |= std::uint64_t{c} << (16 * part);
  }
#else
  for (int i = 0; i < 64; ++i) {
    m.quotes |= std::uint64_t{block[i] == '"'} << i;
    m.commas |= std::uint64_t{block[i] == ','} << i;
  }
#endif
  return m;
}

// Bit i set when an odd number of the bits 0..i of `bits` are set: with the
// quotes of a block, the bytes inside quotes (each opening quote included,
// each closing one not).
inline std::uint64_t prefix_xor(std::uint64_t bits) {
  bits ^= bits << 1;
  bits ^= bits << 2;
  bits ^= bits << 4;
  bits ^= bits << 8;
  bits ^= bits << 16;
  bits ^= bits << 32;
  return bits;
}

}  // namespace kestro::net
