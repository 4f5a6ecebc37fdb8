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
  const auto* at = reinterpret_cast<const __m128i*>(block);
  const __m128i b0 = _mm_loadu_si128(at);
  const __m128i b1 = _mm_loadu_si128(at + 1);
  const __m128i b2 = _mm_loadu_si128(at + 2);
  const __m128i b3 = _mm_loadu_si128(at + 3);
  const auto mask = [](__m128i bytes, __m128i wanted) {
    return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))};
  };
  m.quotes = mask(b0, quote) | mask(b1, quote) << 16 | mask(b2, quote) << 32 | mask(b3, quote) << 48;
  m.commas = mask(b0, comma) | mask(b1, comma) << 16 | mask(b2, comma) << 32 | mask(b3, comma) << 48;
#else
  for (int i = 0; i < 64; ++i) {
    m.quotes |= std::uint64_t{block[i] == '"'} << i;
    m.commas |= std::uint64_t{block[i] == ','} << i;
  }
#endif
  return m;
}

// Whether the text holds a control byte other than tab (below 0x20, or
// 0x7F), sixteen bytes at a time where the processor allows.
inline bool has_control_byte(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
#if defined(__SSE2__)
  if (n >= 16) {
    const __m128i below_space = _mm_set1_epi8(0x1F);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i del = _mm_set1_epi8(0x7F);
    const auto bad = [&](std::size_t i) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, below_space), bytes);
      return _mm_movemask_epi8(
                 _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, tab), control), _mm_cmpeq_epi8(bytes, del))) != 0;
    };
    for (std::size_t i = 0; i + 16 <= n; i += 16) {
      if (bad(i)) return true;
    }
    return bad(n - 16);  // the last sixteen, overlapping the ones before
  }
#endif
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  }
  return false;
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
