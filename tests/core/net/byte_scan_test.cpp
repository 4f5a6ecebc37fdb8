/*
 * Checks the byte scanners against small tables of hand-placed bytes and the offsets, masks or
 * verdicts they must give. Line feed search runs at each instruction level the machine offers and
 * must agree with the same table at all of them; the other scanners take no level and are called
 * once per case. The texts put their bytes on the edges of 16-, 32- and 64-byte blocks and in the
 * tail behind the last whole block, where a vector loop hands over to the next step.
 */
#include "core/net/byte_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestro::net {
namespace {

// `size` bytes of 'x' with the given bytes placed at the given offsets.
std::string text_with(std::size_t size, std::vector<std::pair<std::size_t, char>> placed) {
  std::string text(size, 'x');
  // Offsets must lie below size, since indexing does not grow the text. If an offset is given
  // twice, the later byte wins.
  for (const auto& [at, byte] : placed) text[at] = byte;
  return text;
}

std::vector<ScanLevel> levels() {
  std::vector<ScanLevel> all = {ScanLevel::kPlain};
  // The comparison relies on ScanLevel being ordered from plain to widest: a machine with AVX2
  // tests all three levels, one with only SSE2 tests two.
  if (best_scan_level() >= ScanLevel::kSse2) all.push_back(ScanLevel::kSse2);
  if (best_scan_level() >= ScanLevel::kAvx2) all.push_back(ScanLevel::kAvx2);
  return all;
}

TEST(ByteScan, FindsEveryLineFeedAtEveryLevel) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::uint32_t> feeds;
  };
  // 70 bytes are two 32-byte or four 16-byte blocks plus a tail of 6, so a text of nothing but
  // line feeds must yield 0 to 69 without a gap at the hand-over.
  std::vector<std::uint32_t> every_byte(70);
  for (std::uint32_t i = 0; i < 70; ++i) every_byte[i] = i;
  const std::vector<Case> cases = {
      {"nothing", "", {}},
      {"no final line feed", "#EXTM3U\nhttp://a", {7}},
      {"CR alone is no line end", "a\rb\r\n", {4}},
      {"last byte of each 16- and 32-byte block",
       text_with(130, {{15, '\n'}, {16, '\n'}, {31, '\n'}, {32, '\n'}, {63, '\n'}, {64, '\n'}, {127, '\n'}}),
       {15, 16, 31, 32, 63, 64, 127}},
      {"CRLF split across blocks", text_with(100, {{31, '\r'}, {32, '\n'}, {63, '\r'}, {64, '\n'}}), {32, 64}},
      {"ends on a block's last byte", text_with(64, {{0, '\n'}, {63, '\n'}}), {0, 63}},
      {"in the tail after the last whole block", text_with(70, {{65, '\n'}, {69, '\n'}}), {65, 69}},
      {"only line feeds", std::string(70, '\n'), every_byte},
      {"bytes above 0x7F are not line feeds", std::string(64, '\x8A') + "\n", {64}},
  };
  for (const ScanLevel level : levels()) {
    for (const auto& c : cases) {
      // Also one byte in, so that no block starts aligned.
      for (const std::size_t shift : {0, 1}) {
        // The extra line feed sits just before the view. Offsets count from the view's start, so
        // the expected list is the same for both shifts, and a scan that looked in front of the
        // view would report one too many.
        const std::string shifted = std::string(shift, '\n') + c.text;
        // A text has at most one line feed per byte, so this room suffices for any result; the
        // returned count then cuts the vector to what was written.
        std::vector<std::uint32_t> out(shifted.size() + 1);
        const std::size_t n = find_line_feeds(std::string_view(shifted).substr(shift), out.data(), level);
        out.resize(n);
        EXPECT_EQ(out, c.feeds) << c.name << " at level " << static_cast<int>(level) << ", shifted " << shift;
      }
    }
  }
}

TEST(ByteScan, MasksQuotesAndCommasOfABlock) {
  struct Case {
    const char* name;
    std::string block;
    std::uint64_t quotes;
    std::uint64_t commas;
  };
  // Bit i stands for byte i: a quote at offset 0 gives 1, a comma at 63 gives the top bit. The
  // look-alikes 0xA2 and 0xAC are the quote and the comma with the high bit set, which a compare
  // that drops that bit would take for them.
  const std::vector<Case> cases = {
      {"none", std::string(64, 'x'), 0, 0},
      {"first and last byte", text_with(64, {{0, '"'}, {63, ','}}), 1, std::uint64_t{1} << 63},
      {"each side of the 16- and 32-byte seams",
       text_with(64, {{15, '"'}, {16, '"'}, {31, ','}, {32, ','}, {47, '"'}, {48, ','}}),
       (std::uint64_t{1} << 15) | (std::uint64_t{1} << 16) | (std::uint64_t{1} << 47),
       (std::uint64_t{1} << 31) | (std::uint64_t{1} << 32) | (std::uint64_t{1} << 48)},
      {"look-alikes", text_with(64, {{1, '\''}, {2, '.'}, {3, '\xA2'}, {4, '\xAC'}}), 0, 0},
  };
  for (const auto& c : cases) {
    const QuoteCommaMasks m = quotes_and_commas(c.block.data());
    EXPECT_EQ(m.quotes, c.quotes) << c.name;
    EXPECT_EQ(m.commas, c.commas) << c.name;
  }
}

TEST(ByteScan, FindsControlBytesOtherThanTab) {
  struct Case {
    const char* name;
    std::string text;
    bool control;
  };
  // Control bytes are 0x00 to 0x1F without the tab, and 0x7F. The neighbours 0x20 and 0x7E must
  // pass, as must bytes from 0x80 up, which are negative when compared as signed chars.
  const std::vector<Case> cases = {
      {"nothing", "", false},
      {"short plain text", "Mozilla/5.0", false},
      {"tabs and spaces", text_with(40, {{0, '\t'}, {15, '\t'}, {16, ' '}, {39, '\t'}}), false},
      {"UTF-8 and bytes above 0x7F", std::string(20, '\xC2') + "\xA0\xFF\x80", false},
      {"short text with a line feed", "a\nb", true},
      {"DEL", "ab\x7F", true},
      {"NUL in a block", text_with(32, {{5, '\0'}}), true},
      {"CR on the last byte of a block", text_with(32, {{15, '\r'}}), true},
      {"first byte of the second block", text_with(32, {{16, '\x1F'}}), true},
      {"last byte, after the last whole block", text_with(17, {{16, '\n'}}), true},
      {"just below the range", text_with(40, {{20, ' '}, {21, '\x7E'}}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_control_byte(c.text), c.control) << c.name;
}

TEST(ByteScan, PrefixXorMarksWhatLiesInsideQuotes) {
  struct Case {
    std::uint64_t quotes;
    std::uint64_t inside;
  };
  // Bit i of the result is the XOR of quote bits 0 to i. For 0b1001 bits 0 to 2 have seen one
  // quote and bit 3 two, which gives 0b0111: the opening quote counts as inside, the closing one
  // does not.
  const std::vector<Case> cases = {
      {0, 0},
      {0b1001, 0b0111},                                           // a pair: the opening quote up to the closing one
      {0b100, ~std::uint64_t{0} << 2},                            // one that stays open
      {std::uint64_t{1} << 63, std::uint64_t{1} << 63},           // opened on the last byte
      {0b11, 0b01},                                               // an empty pair
      {(std::uint64_t{1} << 63) | 1, ~(std::uint64_t{1} << 63)},  // a pair spanning the block
  };
  for (const auto& c : cases) EXPECT_EQ(prefix_xor(c.quotes), c.inside) << std::hex << c.quotes;
}

}  // namespace
}  // namespace kestro::net
