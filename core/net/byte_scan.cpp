/*
 * Collects line-feed offsets in ascending order. The vector routines turn each 64-byte block into
 * one bit mask, unpack its set bits into offsets and leave the bytes short of a block to the plain
 * loop. The level asked for is first capped at what the processor has, so AVX2 code is not reached
 * without support for it.
 */
#include "core/net/byte_scan.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kestro::net {
namespace {

// The offsets of the set bits of `mask`, each plus `at`.
inline std::size_t put_offsets(std::uint64_t mask, std::size_t at, std::uint32_t* out) {
  std::size_t n = 0;
  // Each round clears the lowest set bit, so the loop runs once per match: mask 0b1010 at 64
  // writes 65 and 67.
  for (; mask != 0; mask &= mask - 1)
    out[n++] = static_cast<std::uint32_t>(at + static_cast<std::size_t>(__builtin_ctzll(mask)));
  return n;
}

std::size_t line_feeds_plain(const char* p, std::size_t from, std::size_t size, std::uint32_t* out) {
  std::size_t n = 0;
  for (std::size_t i = from; i < size; ++i) {
    if (p[i] == '\n') out[n++] = static_cast<std::uint32_t>(i);
  }
  return n;
}

#if defined(__x86_64__)
std::size_t line_feeds_sse2(const char* p, std::size_t size, std::uint32_t* out) {
  const __m128i feed = _mm_set1_epi8('\n');
  std::size_t n = 0;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const auto* at = reinterpret_cast<const __m128i*>(p + i);
    const auto mask = [&](int part) {
      return std::uint64_t{
          static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(at + part), feed)))};
    };
    n += put_offsets(mask(0) | mask(1) << 16 | mask(2) << 32 | mask(3) << 48, i, out + n);
  }
  // The plain loop gets the whole text and a starting index, so the tail's offsets still count
  // from the start of the text.
  return n + line_feeds_plain(p, i, size, out + n);
}

// The target attribute permits AVX2 in this function alone; it may be called only after the
// processor check.
__attribute__((target("avx2"))) std::size_t line_feeds_avx2(const char* p, std::size_t size, std::uint32_t* out) {
  const __m256i feed = _mm256_set1_epi8('\n');
  std::size_t n = 0;
  std::size_t i = 0;
  for (; i + 64 <= size; i += 64) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    // The unsigned cast must come before widening: a match in byte 31 makes the movemask result
    // negative, and sign extension would fill the upper half.
    const auto low_mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, feed)));
    const auto high_mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, feed)));
    n += put_offsets(low_mask | (std::uint64_t{high_mask} << 32), i, out + n);
  }
  return n + line_feeds_plain(p, i, size, out + n);
}

#endif

}  // namespace

ScanLevel best_scan_level() {
#if defined(__x86_64__)
  // The processor is asked once, on the first call; SSE2 needs no check because it is part of
  // x86-64.
  static const ScanLevel best = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? ScanLevel::kAvx2 : ScanLevel::kSse2;
  }();
  return best;
#else
  return ScanLevel::kPlain;
#endif
}

std::size_t find_line_feeds(std::string_view text, std::uint32_t* out, ScanLevel level) {
  level = std::min(level, best_scan_level());
#if defined(__x86_64__)
  if (level == ScanLevel::kAvx2) return line_feeds_avx2(text.data(), text.size(), out);
  if (level == ScanLevel::kSse2) return line_feeds_sse2(text.data(), text.size(), out);
#endif
  return line_feeds_plain(text.data(), 0, text.size(), out);
}

}  // namespace kestro::net
