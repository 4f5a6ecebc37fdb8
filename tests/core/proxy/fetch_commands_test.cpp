/*
 * Runs the two fetch commands, proxy_stream for bytes and proxy_hls_manifest for text, against a
 * local fake panel and checks both directions of the traffic. What goes out is read back from the
 * panel's request log; what comes in is compared with a raw fetch or with fixed text. Some tests
 * call the functions directly, and one goes through the command table with the page's argument
 * keys. The panel is shared by the suite and its log is cleared before each test, so request
 * counts and indexes refer to the current test alone.
 */
#include "core/proxy/fetch_commands.h"

#include <gtest/gtest.h>

#include "tests/core/command_harness.h"
#include "tests/core/proxy/raw_http.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::proxy {
namespace {

using namespace std::chrono_literals;
using testing::FakePanel;

// One panel serves the suite, and reset() in SetUp keeps one test's requests out of the next one's
// counts. A test that inspects several rounds has to reset it again in between.
class FetchCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { panel = new FakePanel(); }
  static void TearDownTestSuite() { delete panel; }
  void SetUp() override { panel->reset(); }

  // Fetches the path over a plain socket, without the code under test, to give an independent
  // reference for the body.
  static std::string direct(const std::string& path) {
    return testing::raw_request(static_cast<std::uint16_t>(panel->port()), path).body;
  }
  static std::string text(const Bytes& bytes) { return std::string(bytes.data.begin(), bytes.data.end()); }

  static inline FakePanel* panel = nullptr;
};

TEST_F(FetchCommandsTest, ReturnsBodiesUnchanged) {
  const std::string playlist = direct("/m3u/small.m3u");  // CRLF lines, relative and odd addresses
  ASSERT_FALSE(playlist.empty());
  // Text and bytes are both held against the raw fetch, so a changed line ending or a rewritten
  // address in either one would show.
  EXPECT_EQ(proxy_hls_manifest(panel->url("/m3u/small.m3u")).value(), playlist);
  EXPECT_EQ(text(proxy_stream(panel->url("/m3u/small.m3u")).value()), playlist);

  // A UTF-8 playlist: the bytes decode to the manifest's text.
  const auto manifest = proxy_hls_manifest(panel->url("/m3u/gen/40.m3u"));
  const auto bytes = proxy_stream(panel->url("/m3u/gen/40.m3u"));
  ASSERT_TRUE(manifest && bytes);
  // The escapes are UTF-8 for one two-byte and one three-byte character, which shows that the
  // playlist really goes beyond ASCII before the two results are compared.
  EXPECT_NE(manifest.value().find("\xC3\xA9\xE4\xB8\xAD"), std::string::npos);
  EXPECT_EQ(text(bytes.value()), manifest.value());

  const auto binary = proxy_stream(panel->url("/gen/300000/seg.ts"));
  ASSERT_TRUE(binary);
  ASSERT_EQ(binary.value().data.size(), 300000u);
  // The bytes at 255 and 256 are 255 and 0, values that text handling would damage: 0xFF never
  // occurs in UTF-8, and a zero would end a C string.
  EXPECT_EQ(binary.value().data[255], 255);
  EXPECT_EQ(binary.value().data[256], 0);
}

TEST_F(FetchCommandsTest, InvalidBytesBecomeReplacementCharacters) {
  const auto manifest = proxy_hls_manifest(panel->url("/text/invalid-utf8"));
  ASSERT_TRUE(manifest) << manifest.error();
  // EF BF BD is U+FFFD in UTF-8. Each invalid spot must become that character while the valid text
  // around it stays, and the call must still succeed.
  EXPECT_NE(manifest.value().find("Caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD TV"), std::string::npos)
      << manifest.value();
}

TEST_F(FetchCommandsTest, SendsThePlayerHeadersInOrder) {
  ASSERT_TRUE(proxy_stream(panel->url("/text/hello")));
  ASSERT_TRUE(proxy_hls_manifest(panel->url("/text/hello")));
  const auto requests = panel->requests();
  // The log keeps call order, so index 0 is the stream request and index 1 the manifest request.
  // The size is asserted first because the lines below index into the log.
  ASSERT_EQ(requests.size(), 2u);
  const std::string origin = "http://127.0.0.1";
  EXPECT_EQ(*FakePanel::header(requests[0], "User-Agent"), "Lavf/60.3.100");
  // Host and User-Agent are left out, so their place among the headers is not checked; the order
  // of the others is.
  const auto names_of = [](const nlohmann::json& request) {
    std::vector<std::string> names;
    for (const auto& h : request["headers"]) {
      const auto name = h[0].get<std::string>();
      if (name != "Host" && name != "User-Agent") names.push_back(name);
    }
    return names;
  };
  // The two lists differ only in Icy-MetaData, which the stream request carries and the manifest
  // request doesn't.
  EXPECT_EQ(names_of(requests[0]),
            (std::vector<std::string>{"Accept", "Accept-Encoding", "Connection", "Icy-MetaData", "Referer", "Origin"}));
  EXPECT_EQ(names_of(requests[1]),
            (std::vector<std::string>{"Accept", "Accept-Encoding", "Connection", "Referer", "Origin"}));
  EXPECT_EQ(*FakePanel::header(requests[0], "Referer"), origin);
  EXPECT_EQ(*FakePanel::header(requests[1], "Origin"), origin);
  EXPECT_EQ(*FakePanel::header(requests[0], "Accept-Encoding"), "identity");
}

TEST_F(FetchCommandsTest, SendsTheChannelsOwnUserAgentAndReferer) {
  FetchOptions channel;
  channel.channel = {"Mozilla/5.0 (X11; Linux) Foo/1.0", "https://site.example/player"};
  ASSERT_TRUE(proxy_stream(panel->url("/text/hello"), channel));
  ASSERT_TRUE(proxy_hls_manifest(panel->url("/text/hello"), channel));
  // With the referer gone but the user agent kept, the third request must fall back to the origin
  // for Referer, as its check below expects.
  channel.channel.referer.reset();
  ASSERT_TRUE(proxy_hls_manifest(panel->url("/text/hello"), channel));
  const auto requests = panel->requests();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(*FakePanel::header(request, "User-Agent"), "Mozilla/5.0 (X11; Linux) Foo/1.0");
    // Origin stays that of the requested address even when the channel's referer names another
    // site.
    EXPECT_EQ(*FakePanel::header(request, "Origin"), "http://127.0.0.1");
  }
  EXPECT_EQ(*FakePanel::header(requests[0], "Referer"), "https://site.example/player");
  EXPECT_EQ(*FakePanel::header(requests[1], "Referer"), "https://site.example/player");
  EXPECT_EQ(*FakePanel::header(requests[2], "Referer"), "http://127.0.0.1");

  // A value that could start another header line is refused before any request.
  panel->reset();
  channel.channel = {"VLC\r\nX-Injected: 1", std::nullopt};
  EXPECT_EQ(proxy_stream(panel->url("/text/hello"), channel).error(),
            "Invalid user agent: control characters are not allowed");
  // A lone line feed is refused too, not just the CR LF pair tried above.
  channel.channel = {std::nullopt, "http://r/\n"};
  EXPECT_EQ(proxy_hls_manifest(panel->url("/text/hello"), channel).error(),
            "Invalid referer: control characters are not allowed");
  // The log was cleared just before the two refused calls, so an empty one proves that neither
  // reached the panel.
  EXPECT_TRUE(panel->requests().empty());
}

// As the page calls them: through the command table, with the channel's user
// agent and referer as argument keys, each value in its own header.
TEST_F(FetchCommandsTest, TheCommandsSendTheChannelsHeadersAsThePageNamesThem) {
  kestro::testing::CommandHarness commands;
  const nlohmann::json args = {{"url", panel->url("/text/hello")},
                               {"userAgent", "KodiLike/21.0 (X11)"},
                               {"referer", "https://portal.example/watch"}};
  for (const char* command : {"proxy_stream", "proxy_hls_manifest"}) {
    panel->reset();
    const auto answer = commands.call(command, args);
    ASSERT_TRUE(answer.ok) << command << ": " << answer.error;
    const auto requests = panel->requests();
    ASSERT_EQ(requests.size(), 1u) << command;
    // Collects every value under the name instead of the first, so a default header sent beside
    // the channel's own would make two entries and fail.
    const auto values_of = [&](const std::string& name) {
      std::vector<std::string> values;
      for (const auto& h : requests[0]["headers"]) {
        if (h[0].get<std::string>() == name) values.push_back(h[1].get<std::string>());
      }
      return values;
    };
    EXPECT_EQ(values_of("User-Agent"), std::vector<std::string>{"KodiLike/21.0 (X11)"}) << command;
    EXPECT_EQ(values_of("Referer"), std::vector<std::string>{"https://portal.example/watch"}) << command;
    EXPECT_EQ(values_of("Origin"), std::vector<std::string>{"http://127.0.0.1"}) << command;
  }
}

TEST_F(FetchCommandsTest, FailureTexts) {
  const std::string base = panel->url("");
  struct Case {
    std::string url;
    bool stream;
    std::string expected;  // whole text, or a prefix ending in ": "
  };
  // The first three cases expect the whole text, with the password masked in a path segment or a
  // query value and the user name left readable. The last two end in wording that depends on the
  // network layer, so only their prefix is fixed. Eleven redirects are one more than the ten that
  // FollowsTenRedirects allows.
  const Case cases[] = {
      {base + "/live/user/secret/1.m3u8", false,
       "HTTP error: 404 Not Found for URL: " + base + "/live/user/***/1.m3u8"},
      {base + "/status/403/player_api.php?username=u&password=secret", true,
       "HTTP error: 403 Forbidden for URL: " + base + "/status/403/player_api.php?username=u&password=***"},
      {base + "/status/500/text/hello", true,
       "HTTP error: 500 Internal Server Error for URL: " + base + "/status/500/text/hello"},
      {base + "/redirect/11/text/hello", false, "Request failed: "},
      {"http://127.0.0.1:1/movie/u/secret/1.ts", true, "Request failed: "},
  };
  for (const auto& c : cases) {
    const std::string error = c.stream ? proxy_stream(c.url).error() : proxy_hls_manifest(c.url).error();
    if (c.expected.ends_with(": ")) {
      // rfind with position 0 can match only at the start, so this is a prefix test. The two
      // checks after it make sure the address is named and its password is not.
      EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
      EXPECT_NE(error.find(" for URL: "), std::string::npos) << error;
      EXPECT_EQ(error.find("secret"), std::string::npos) << error;
    } else {
      EXPECT_EQ(error, c.expected);
    }
  }
  // An address without a scheme goes out (if at all) without Referer and Origin.
  panel->reset();
  const std::string error = proxy_stream(base.substr(std::string("http://").size()) + "/text/hello").error();
  EXPECT_EQ(error.rfind("Request failed: ", 0), 0u) << error;
  // The loop passes with no request at all, which is allowed here; it matters only if one went
  // out. header() gives null for a header that is absent.
  for (const auto& request : panel->requests()) {
    EXPECT_EQ(FakePanel::header(request, "Referer"), nullptr);
  }
}

TEST_F(FetchCommandsTest, FollowsTenRedirects) {
  const auto manifest = proxy_hls_manifest(panel->url("/redirect/10/text/hello"));
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest.value(), "hello from the fake panel\n");
}

TEST_F(FetchCommandsTest, AnswersAreBoundedAndTakenAsSent) {
  // "Accept-Encoding: identity" was asked for: a server that compresses
  // anyway gets its bytes passed on as sent, not 600 MiB of decoded text.
  const auto bomb = proxy_stream(panel->url("/bomb/600/seg.ts"));
  // Success is required although the server ignored the requested encoding: the answer is handed
  // on, not refused.
  ASSERT_TRUE(bomb) << bomb.error();
  EXPECT_LT(bomb.value().data.size(), 1000000u);
  // 0x1F is the first byte of the gzip signature, so the body is still compressed.
  EXPECT_EQ(bomb.value().data[0], 0x1F);

  FetchOptions small;
  // The limit holds for both commands: 5000 bytes against 1000 must give an error, not a shortened
  // body.
  small.body_limit = 1000;
  EXPECT_EQ(proxy_stream(panel->url("/nolength/bytes/5000"), small).error(),
            "Failed to read response: answer too large: more than 1000 bytes once decoded");
  EXPECT_EQ(proxy_hls_manifest(panel->url("/nolength/bytes/5000"), small).error(),
            "Failed to read manifest: answer too large: more than 1000 bytes once decoded");
  // A playlist's own limit is far above real ones (about 1 MB) and below a segment's.
  const auto large = proxy_hls_manifest(panel->url("/gen/70000000/list.m3u8"));
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().rfind("Request failed: answer too large: more than 64 MiB once decoded", 0), 0u)
      << large.error();
}

TEST_F(FetchCommandsTest, TimeLimitCoversTheBody) {
  // The body takes about 3 s; the limit (60 s in use) is shortened here.
  const FetchOptions quick{std::chrono::milliseconds(700)};
  const auto bytes = proxy_stream(panel->url("/slow/3000/bytes/300000"), quick);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().rfind("Failed to read response: ", 0), 0u) << bytes.error();
  const auto manifest = proxy_hls_manifest(panel->url("/slow/3000/bytes/300000"), quick);
  ASSERT_FALSE(manifest);
  EXPECT_EQ(manifest.error().rfind("Failed to read manifest: ", 0), 0u) << manifest.error();
}

}  // namespace
}  // namespace kestro::proxy
