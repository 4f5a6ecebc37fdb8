// Masking, request origins and body decoding of the fetch commands.
#include <gtest/gtest.h>

#include "core/common/utf8.h"
#include "core/proxy/body_text.h"
#include "core/proxy/fetch_commands.h"
#include "core/proxy/url_text.h"

namespace kestro::proxy {
namespace {

// Two places can hold the password. In a path it is the second segment after live, movie, series
// or timeshift, so /live/user/secret/ keeps user and loses secret, while /live/user has nothing to
// mask. In a query it is the value of a parameter named exactly password, which is why mypassword
// passes through. One URL can need both rules, as the /live/u/p/1.ts?password=q row shows.
TEST(UrlText, MasksThePasswordBothWays) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://h:8080/live/user/secret/1.m3u8", "http://h:8080/live/user/***/1.m3u8"},
      {"http://h/movie/user/secret/9.mp4?x=1", "http://h/movie/user/***/9.mp4?x=1"},
      {"http://h/series/user/secret", "http://h/series/user/***"},
      {"http://h/timeshift/user/secret/60/2025-02-26:19-30/7.ts",
       "http://h/timeshift/user/***/60/2025-02-26:19-30/7.ts"},
      {"http://h/live/user", "http://h/live/user"},
      {"http://h/player_api.php?username=u&password=secret&action=x",
       "http://h/player_api.php?username=u&password=***&action=x"},
      {"http://h/get.php?password=secret", "http://h/get.php?password=***"},
      {"http://h/get.php?mypassword=secret", "http://h/get.php?mypassword=secret"},
      {"http://h/live/u/p/1.ts?password=q", "http://h/live/u/***/1.ts?password=***"},
      {"http://h/hls/1.m3u8", "http://h/hls/1.m3u8"},
  };
  for (const auto& [url, masked] : cases) EXPECT_EQ(mask_url_password(url), masked) << url;
}

// The result is the lowercased scheme and host, with user info, port, path and query dropped; an
// IPv6 host keeps its brackets. An empty string stands for a URL without a usable origin: no
// scheme, an empty host, a port above 65535, or a space or bar before the path.
TEST(UrlText, RequestOrigin) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://h:8080/live/u/p/1.m3u8", "http://h"},
      {"HTTPS://User:Pw@Example.COM/x", "https://example.com"},
      {"http://[::1]:80/x", "http://[::1]"},
      {"http://h?x", "http://h"},
      {"h/live/u/p/1.m3u8", ""},
      {"http:///x", ""},
      {"http://h:99999/x", ""},
      {"http://example.com x/live/1.ts", ""},
      {"http://user name:pa ss@h/x", ""},
      {"http://h|x/", ""},
      {"", ""},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(request_origin(url), origin) << url;
}

TEST(FetchHeaders, InOrderWithOriginWhenTheUrlParses) {
  EXPECT_EQ(fetch_headers(FetchKind::Stream, "http://h:8080/live/u/p/1.ts"),
            (net::Headers{{"Accept", "*/*"},
                          {"Accept-Encoding", "identity"},
                          {"Connection", "keep-alive"},
                          {"Icy-MetaData", "1"},
                          {"Referer", "http://h"},
                          {"Origin", "http://h"}}));
  // A URL without a scheme has no origin, so Referer and Origin are left out rather than sent
  // empty.
  EXPECT_EQ(fetch_headers(FetchKind::Manifest, "no-scheme/x.m3u8"),
            (net::Headers{{"Accept", "*/*"}, {"Accept-Encoding", "identity"}, {"Connection", "keep-alive"}}));
}

TEST(BodyText, CharsetsAndReplacement) {
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string_view> content_type;
    std::string text;
  };
  // A byte order mark outranks the charset label, so the BOM row reads as UTF-8 although latin1 is
  // named. The UTF-16 row passes its length, 6, because a plain literal would end at the first
  // zero byte.
  const Case cases[] = {
      {"UTF-8 by default", "caf\xC3\xA9", std::nullopt, "caf\xC3\xA9"},
      {"invalid bytes replaced", "Caf\xE9 \xFF\xFE!", "text/plain", "Caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD!"},
      {"truncated sequence", "a\xE2\x82", std::nullopt, "a\xEF\xBF\xBD"},
      {"Latin-1 named", "caf\xE9", "audio/mpegurl; charset=ISO-8859-1", "caf\xC3\xA9"},
      {"quoted label", "caf\xE9", "text/plain; charset=\"latin1\"", "caf\xC3\xA9"},
      {"windows-1252 quote", "\x93x\x94", "text/plain;charset=windows-1252", "\xE2\x80\x9Cx\xE2\x80\x9D"},
      {"unknown label reads as UTF-8", "caf\xC3\xA9", "text/plain; charset=klingon", "caf\xC3\xA9"},
      {"UTF-8 BOM dropped", "\xEF\xBB\xBF#EXTM3U", "text/plain; charset=latin1", "#EXTM3U"},
      {"UTF-16LE BOM", std::string("\xFF\xFE#\0E\0", 6), std::nullopt, "#E"},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_body_text(c.body, c.content_type), c.text) << c.name;
}

TEST(BodyText, Utf8Validation) {
  EXPECT_TRUE(is_valid_utf8("plain \xC3\xA9 \xF0\x9F\x93\xBA"));
  // These three follow the bit layout of UTF-8 and are still refused: they would decode to U+002F,
  // U+D800 and U+110000.
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));                // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));            // surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));        // beyond U+10FFFF
  EXPECT_EQ(utf8_lossy("\xF0\x9F\x93"), "\xEF\xBF\xBD");  // one replacement for the maximal subpart
}

}  // namespace
}  // namespace kestro::proxy
