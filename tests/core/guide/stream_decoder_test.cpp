#include "core/guide/stream_decoder.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include "tests/core/guide/gzip_text.h"

namespace kestro::guide {
namespace {

using testing::gzip;

std::string xz(std::string_view text) {
  std::string out(lzma_stream_buffer_bound(text.size()), '\0');
  std::size_t written = 0;
  lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                          reinterpret_cast<std::uint8_t*>(out.data()), &written, out.size());
  out.resize(written);
  return out;
}

struct Decoded {
  std::string text;
  bool ok;
  Compression kind;
};

Decoded decode(std::string_view body, std::size_t piece) {
  Decoded result{{}, true, Compression::Unknown};
  StreamDecoder decoder([&](std::string_view bytes) { result.text.append(bytes); });
  for (std::size_t at = 0; at < body.size() && result.ok; at += piece) result.ok = decoder.feed(body.substr(at, piece));
  result.ok = result.ok && decoder.finish();
  result.kind = decoder.compression();
  return result;
}

TEST(StreamDecoder, DecodesByTheFirstBytesInPiecesOfAnySize) {
  std::string guide = "<?xml version=\"1.0\"?>\n<tv>";
  for (int i = 0; i < 2000; ++i)
    guide += "<programme start=\"20240301200000\" channel=\"c" + std::to_string(i) + "\"/>";
  guide += "</tv>\n";
  const std::string half = guide.substr(0, guide.size() / 2);
  const std::string rest = guide.substr(guide.size() / 2);
  const struct {
    const char* name;
    std::string body;
    Compression kind;
  } cases[] = {
      {"plain", guide, Compression::None},
      {"gzip", gzip(guide), Compression::Gzip},
      {"two gzip members", gzip(half) + gzip(rest), Compression::Gzip},
      {"gzip and zero padding", gzip(guide) + std::string(100, '\0'), Compression::Gzip},
      {"xz", xz(guide), Compression::Xz},
      {"two xz streams", xz(half) + xz(rest), Compression::Xz},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{4096}, c.body.size()}) {
      const Decoded d = decode(c.body, piece);
      EXPECT_TRUE(d.ok) << c.name << " in pieces of " << piece;
      EXPECT_EQ(d.kind, c.kind) << c.name;
      EXPECT_EQ(d.text, guide) << c.name << " in pieces of " << piece;
    }
  }
}

TEST(StreamDecoder, ReportsCutAndDamagedData) {
  const std::string text(50000, 'x');
  const std::string gz = gzip(text);
  const std::string x = xz(text);
  std::string damaged = gz;
  damaged[damaged.size() / 2] ^= 0x55;
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"cut gzip", gz.substr(0, gz.size() - 10)},
      {"cut xz", x.substr(0, x.size() - 10)},
      {"damaged gzip", damaged},
      {"gzip and other bytes", gz + "<tv>"},
  };
  for (const auto& c : cases) EXPECT_FALSE(decode(c.body, 1000).ok) << c.name;
  // Shorter than any magic number: passed through.
  const Decoded tiny = decode("\x1f", 1);
  EXPECT_TRUE(tiny.ok);
  EXPECT_EQ(tiny.text, "\x1f");
}

}  // namespace
}  // namespace kestro::guide
