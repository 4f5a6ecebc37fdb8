// The relay end to end: a real server on 127.0.0.1, the fake panel as the
// upstream, and a plain socket client in the web view's place.
#include "core/proxy/relay_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/common/task_runtime.h"
#include "core/proxy/proxy_endpoint.h"
#include "tests/core/command_harness.h"
#include "tests/core/proxy/raw_http.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::proxy {
namespace {

using namespace std::chrono_literals;
using testing::FakePanel;
using testing::raw_request;
using testing::RawConnection;
using testing::RawResponse;
using Fields = std::vector<std::pair<std::string, std::string>>;

// Has the form that random_token() gives, 32 lower-case hex digits, so target() can append it
// without encoding.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// Polls until the condition holds or the limit has passed, then looks once more so that a change
// during the last sleep still counts. A timeout only returns false; the caller has to assert the
// result.
bool eventually(const std::function<bool()>& condition, std::chrono::seconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

// One fake panel serves the whole suite and is reset before each test, while each test gets a
// runtime and a relay of its own. Tests can therefore count the panel's recorded requests from
// zero, whatever ran before them.
class RelayServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { panel = new FakePanel(); }
  static void TearDownTestSuite() { delete panel; }

  void SetUp() override {
    panel->reset();
    runtime = std::make_unique<TaskRuntime>(2, 2);
    RelayOptions options;
    options.token = kToken;
    auto started = RelayServer::start(runtime->io(), options);
    // A fatal failure in SetUp() makes the framework skip the test body, so tests may use `server`
    // without checking it.
    ASSERT_TRUE(started) << started.error();
    server = std::move(started).value();
  }
  void TearDown() override {
    // The server was started on runtime->io(), so it is taken down while the runtime still exists.
    server.reset();
    runtime.reset();
  }

  std::uint16_t port() const { return server->port(); }
  // Encodes the address once although the relay decodes it twice. An escape in a panel path
  // therefore loses one level on the way: "%252F" is sent as "%25252F", is "%252F" after the first
  // decoding and reaches the panel as "%2F".
  static std::string target(const std::string& upstream) {
    return "/stream?url=" + percent_encode(upstream) + "&token=" + kToken;
  }
  // Asks the panel directly, not through the relay, so the state of a feed can be read even while
  // the relay's transfers are stalled.
  static nlohmann::json feed(const std::string& name) {
    return nlohmann::json::parse(raw_request(static_cast<std::uint16_t>(panel->port()), "/__feed/" + name).body);
  }
  // Gives the raw bytes for RawConnection::send(). No Connection header is written, and HTTP/1.1
  // then keeps the connection open for a further request.
  static std::string request_for(const std::string& upstream, const Fields& headers = {}) {
    std::string request = "GET " + target(upstream) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const auto& [n, v] : headers) request += n + ": " + v + "\r\n";
    return request + "\r\n";
  }

  // Static because SetUpTestSuite() runs without a fixture object.
  static inline FakePanel* panel = nullptr;
  // Declared before `server`, so plain member destruction would also remove the server first.
  std::unique_ptr<TaskRuntime> runtime;
  std::unique_ptr<RelayServer> server;
};

// Checks the header rules on real responses. The path tells the fake panel how to answer, for
// instance /status/404/bytes/10 for a 404 with ten bytes, and the listed fields are looked up in
// what the relay sends on. Headers that a case does not list are not checked.
TEST_F(RelayServerTest, HeaderRules) {
  struct Case {
    const char* name;
    std::string upstream_path;  // on the fake panel; "!" + URL for any other address
    Fields request_headers;
    int status;
    Fields expected;  // these headers, in this relative order; "-" as value: must be absent
  };
  // The relay decodes the address once more than a browser would, so the
  // escapes meant for the fake panel are written twice.
  const Case cases[] = {
      {"live ts without a type",
       "/as/live/ctype/none/bytes/100.ts",
       {},
       200,
       {{"Content-Type", "video/mp2t"},
        {"Accept-Ranges", "bytes"},
        {"Access-Control-Allow-Origin", "*"},
        {"Content-Length", "100"},
        {"Cache-Control", "no-cache, no-store"}}},
      {"octet-stream for a movie",
       "/as/movie/bytes/100.mkv",
       {},
       200,
       {{"Content-Type", "video/x-matroska"}, {"Content-Length", "100"}, {"Cache-Control", "-"}}},
      {"type with parameters unchanged",
       "/ctype/video%252Fmp2t%253B%2520charset%253Dutf-8/bytes/10.ts",
       {},
       200,
       {{"Content-Type", "video/mp2t; charset=utf-8"}}},
      {"range",
       "/range/bytes/5000",
       {{"Range", "bytes=1000-"}},
       206,
       {{"Content-Type", "application/octet-stream"},
        {"Accept-Ranges", "bytes"},
        {"Content-Length", "4000"},
        {"Content-Range", "bytes 1000-4999/5000"}}},
      {"no Accept-Ranges upstream", "/bytes/10", {}, 200, {{"Accept-Ranges", "bytes"}}},
      {"logo.PNG",
       "/ctype/none/bytes/10.PNG",
       {},
       200,
       {{"Content-Type", "image/png"}, {"Cache-Control", "no-cache, no-store"}}},
      {"image",
       "/bytes/10.png",
       {},
       200,
       {{"Content-Type", "image/png"}, {"Cache-Control", "public, max-age=2592000, immutable"}}},
      {".mp4 with a query, under /movie/",
       "/as/movie/bytes/10.mp4?x=1",
       {},
       200,
       {{"Content-Type", "video/mp4"}, {"Cache-Control", "-"}}},
      {"error status relayed with its body", "/status/404/bytes/10", {}, 404, {{"Content-Length", "10"}}},
      {"non-ASCII header counts as absent",
       "/header/Accept-Ranges/by%25E9tes/ctype/none/bytes/3.ts",
       {},
       200,
       {{"Content-Type", "video/mp2t"}, {"Accept-Ranges", "bytes"}}},
      {"origin echoed",
       "/bytes/10",
       {{"Origin", "app://localhost"}},
       200,
       {{"Access-Control-Allow-Origin", "app://localhost"},
        {"Access-Control-Allow-Methods", "GET, HEAD, OPTIONS"},
        {"Access-Control-Allow-Headers", "*"},
        {"Access-Control-Expose-Headers", "Content-Length, Content-Range, Accept-Ranges"}}},
      {"no length: chunked",
       "/nolength/bytes/10.ts",
       {},
       200,
       {{"Content-Length", "-"}, {"Transfer-Encoding", "chunked"}}},
      {"unreachable upstream", "!http://127.0.0.1:1/live/1.ts", {}, 502, {}},
  };
  for (const auto& c : cases) {
    // The '!' is stripped to give a complete address; without it the entry is a path that
    // panel->url() completes.
    const std::string upstream =
        c.upstream_path.front() == '!' ? c.upstream_path.substr(1) : panel->url(c.upstream_path);
    const RawResponse r = raw_request(port(), target(upstream), c.request_headers);
    EXPECT_EQ(r.status, c.status) << c.name;
    // The relay's own 502 must be well framed too, so that a client can tell an error answer from
    // a transfer that broke off.
    EXPECT_TRUE(r.complete) << c.name;
    // Holds the position of the last expected header found. The next one may not stand before it,
    // but others may lie between: positions 0, 1 and 5 pass, while 0, 5 and 1 fail at the third.
    // header() ignores letter case and the position search does not, so names in the table need
    // the spelling the relay sends. Entries marked "-" have no position and skip this check.
    std::size_t last = 0;
    for (const auto& [name, value] : c.expected) {
      if (value == "-") {
        EXPECT_FALSE(r.header(name)) << c.name << ": " << name;
        continue;
      }
      EXPECT_EQ(r.header(name), value) << c.name << ": " << name;
      const auto names = r.names();
      const auto at = std::find(names.begin(), names.end(), name) - names.begin();
      EXPECT_GE(static_cast<std::size_t>(at), last) << c.name << ": " << name << " out of order";
      last = static_cast<std::size_t>(at);
    }
    if (c.status == 502) {
      // rfind() with position 0 can match only at the very start, so this tests for a prefix.
      EXPECT_EQ(r.body.rfind("Upstream error: ", 0), 0u) << r.body;
      EXPECT_EQ(r.body.find("127.0.0.1:1"), std::string::npos) << "no URL in " << r.body;
    }
  }
}

// Of the client's headers only Range goes on to the upstream. Accept and Connection are set by the
// relay, and since the address names no user agent, the upstream gets the default one and not the
// client's "WebKit".
TEST_F(RelayServerTest, SendsOnlyAcceptConnectionAndRangeUpstream) {
  const auto r = raw_request(port(), target(panel->url("/range/bytes/5000")),
                             {{"Range", "bytes=1000-"},
                              {"Cookie", "a=b"},
                              {"X-Custom", "1"},
                              {"Origin", "app://localhost"},
                              {"User-Agent", "WebKit"}});
  ASSERT_EQ(r.status, 206);
  ASSERT_EQ(r.body.size(), 4000u);
  const auto requests = panel->requests();
  // Must hold before requests[0] is read, and shows that one client request costs exactly one
  // upstream request.
  ASSERT_EQ(requests.size(), 1u);
  const auto& recorded = requests[0];
  EXPECT_EQ(*FakePanel::header(recorded, "Accept"), "*/*");
  EXPECT_EQ(*FakePanel::header(recorded, "Connection"), "keep-alive");
  EXPECT_EQ(*FakePanel::header(recorded, "Range"), "bytes=1000-");
  EXPECT_EQ(*FakePanel::header(recorded, "User-Agent"), "IPTVSmartersPro");
  for (const char* name : {"Cookie", "X-Custom", "Origin"})
    EXPECT_EQ(FakePanel::header(recorded, name), nullptr) << name;
}

// The user agent and referer travel as parameters of the address, not as headers of the client's
// request, and the given user agent takes the place of the default.
TEST_F(RelayServerTest, SendsTheChannelsOwnHeadersFromItsAddress) {
  const std::string upstream = panel->url("/bytes/10.ts");
  const auto r = raw_request(port(), "/stream?url=" + percent_encode(upstream) +
                                         "&userAgent=" + percent_encode("Mozilla/5.0 (X11) Foo/1.0") +
                                         "&referer=" + percent_encode("https://site.example/") + "&token=" + kToken);
  ASSERT_EQ(r.status, 200);
  const auto requests = panel->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(*FakePanel::header(requests[0], "User-Agent"), "Mozilla/5.0 (X11) Foo/1.0");
  EXPECT_EQ(*FakePanel::header(requests[0], "Referer"), "https://site.example/");
  // Line breaks in a value never reach the upstream.
  panel->reset();
  const auto refused = raw_request(
      port(), "/stream?url=" + percent_encode(upstream) + "&userAgent=a%0D%0AX-Injected%3A%201&token=" + kToken);
  // The escapes decode to CR LF inside the user agent, which is refused before anything is sent
  // upstream. The reset above cleared the earlier good request, so an empty log is proof of that.
  EXPECT_EQ(refused.status, 400);
  EXPECT_TRUE(panel->requests().empty());
}

// As the page asks for it: the address the command table's get_proxy_url
// gives for a channel carries its user agent and referer to the upstream.
TEST_F(RelayServerTest, TheAddressOfTheCommandCarriesTheChannelsHeaders) {
  // The process's endpoint, published as the application's start-up does.
  RelayOptions options;
  // get_proxy_url writes the process endpoint's token into the address, so this relay must be
  // started with the same one; with kToken the request below would get a 403.
  options.token = process_endpoint().token();
  auto started = RelayServer::start(runtime->io(), options);
  ASSERT_TRUE(started) << started.error();
  const auto relay = std::move(started).value();
  // Has to come before the command, which reports an error until a port is known. The endpoint
  // keeps the first port it is given, so no other test in the same process may publish one
  // earlier.
  process_endpoint().publish_port(relay->port());

  kestro::testing::CommandHarness commands;
  const auto address = commands.call("get_proxy_url", {{"originalUrl", panel->url("/bytes/10.ts")},
                                                       {"userAgent", "KodiLike/21.0 (X11)"},
                                                       {"referer", "https://portal.example/watch"}});
  ASSERT_TRUE(address.ok) << address.error;
  const std::string origin = "http://127.0.0.1:" + std::to_string(relay->port());
  const std::string url = address.value.get<std::string>();
  // Makes sure the address points at this relay before the origin is cut off; what remains, from
  // "/stream?" on, is the target that raw_request() sends.
  ASSERT_EQ(url.rfind(origin + "/stream?", 0), 0u) << url;
  ASSERT_EQ(raw_request(relay->port(), url.substr(origin.size())).status, 200);
  const auto requests = panel->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(*FakePanel::header(requests[0], "User-Agent"), "KodiLike/21.0 (X11)");
  EXPECT_EQ(*FakePanel::header(requests[0], "Referer"), "https://portal.example/watch");
}

// The relay has to settle all of these cases alone: wrong or missing token, missing or unusable
// URL, and preflights both allowed and refused. The panel is not reset in between, so its log must
// still be empty after the whole list.
TEST_F(RelayServerTest, RefusedRequestsNeverReachTheUpstream) {
  const std::string url = panel->url("/bytes/10");
  struct Case {
    std::string target;
    std::string method;
    Fields headers;
    int status;
  };
  // The token in the second case has the right length, 31 times 'a' and one 'b', so it is refused
  // for its content and not for its size.
  const Case cases[] = {
      {"/stream?url=" + percent_encode(url), "GET", {}, 403},
      {"/stream?url=" + percent_encode(url) + "&token=" + std::string(31, 'a') + "b", "GET", {}, 403},
      {"/stream?token=" + std::string(kToken), "GET", {}, 400},
      {"/stream?url=" + percent_encode(url + "\r\nX-Injected: 1") + "&token=" + kToken, "GET", {}, 400},
      {"/stream?url=" + percent_encode("file:///etc/passwd") + "&token=" + kToken, "GET", {}, 502},
      {target(url),
       "OPTIONS",
       {{"Origin", "http://evil.example"},
        {"Access-Control-Request-Method", "GET"},
        {"Access-Control-Request-Headers", "range"}},
       204},
      {target(url), "OPTIONS", {{"Origin", "http://evil.example"}, {"Access-Control-Request-Method", "DELETE"}}, 403},
      {target(url),
       "OPTIONS",
       {{"Origin", "http://evil.example"},
        {"Access-Control-Request-Method", "GET"},
        {"Access-Control-Request-Headers", "authorization"}},
       403},
  };
  for (const auto& c : cases) {
    const auto r = raw_request(port(), c.target, c.headers, c.method);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.target;
    // Picks out the 400 for the missing parameter; the case with the line break is also a 400 but
    // has a different message.
    if (c.status == 400 && c.target.find("url=") == std::string::npos) {
      EXPECT_EQ(r.body, "Missing url parameter");
    }
    // An allowed preflight echoes the asking origin instead of "*", the same rule as for relayed
    // responses.
    if (c.status == 204) {
      EXPECT_EQ(r.header("Access-Control-Allow-Origin"), "http://evil.example");
      EXPECT_EQ(r.header("Access-Control-Allow-Methods"), "GET, HEAD, OPTIONS");
    }
  }
  EXPECT_TRUE(panel->requests().empty());
  // The relay's own address is refused before any request is made.
  const auto self = raw_request(port(), target("http://127.0.0.1:" + std::to_string(port()) + target(url)));
  // The inner address is a complete relay target with a valid token, so only the check on its host
  // and port can turn it down. If it were relayed, the relay would become its own client.
  EXPECT_EQ(self.status, 400);
  EXPECT_TRUE(panel->requests().empty());
}

// Five requests share one connection, so each response must end exactly where its framing says; a
// byte too many or too few would spoil the next status line. The order goes from no body to sized,
// chunked, decoded gzip and sized again.
TEST_F(RelayServerTest, HeadAndKeepAlive) {
  RawConnection connection(port());
  connection.send("HEAD " + target(panel->url("/bytes/100.mp4")) + " HTTP/1.1\r\nHost: x\r\n\r\n");
  // `true` tells the reader that no body follows. The head announces 100 bytes, and without the
  // flag it would wait for them.
  auto head = connection.read_response(true);
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), "100");
  EXPECT_EQ(head.header("Content-Type"), "video/mp4");
  // A HEAD stays a HEAD upstream: nothing is fetched in full for it.
  ASSERT_EQ(panel->requests().size(), 1u);
  EXPECT_EQ(panel->requests()[0]["method"], "HEAD");
  // The same connection serves the next requests: a sized body, then a chunked one.
  connection.send(request_for(panel->url("/bytes/100")));
  auto sized = connection.read_response();
  EXPECT_EQ(sized.body.size(), 100u);
  connection.send(request_for(panel->url("/nolength/bytes/70000")));
  auto chunked = connection.read_response();
  EXPECT_TRUE(chunked.complete);
  EXPECT_EQ(chunked.body.size(), 70000u);
  // A compressed upstream body arrives decoded, so its length is not passed on.
  connection.send(request_for(panel->url("/gzip/bytes/50000")));
  auto decoded = connection.read_response();
  // The upstream's length counts the compressed bytes while the client gets 50000 decoded ones;
  // passing it on would end the body too early.
  EXPECT_FALSE(decoded.header("Content-Length"));
  EXPECT_EQ(decoded.body.size(), 50000u);
  connection.send(request_for(panel->url("/bytes/10")));
  EXPECT_EQ(connection.read_response().body.size(), 10u);
}

TEST_F(RelayServerTest, FramingFollowsTheBytesActuallyRelayed) {
  // The upstream announces a length and sends a chunked body of another
  // size: the relay frames what it writes, and the connection stays sound
  // for the next response.
  RawConnection connection(port());
  // One announced length is too small and one too large for the 87 bytes that follow. Copying 5
  // would leave 82 bytes to be taken for the next response, and copying 500 would keep the client
  // waiting for 413 more.
  for (const char* path : {"/lengthchunked/5/bytes/87", "/lengthchunked/500/bytes/87"}) {
    connection.send(request_for(panel->url(path)));
    const auto r = connection.read_response();
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_TRUE(r.complete) << path;
    EXPECT_FALSE(r.header("Content-Length")) << path;
    EXPECT_EQ(r.body.size(), 87u) << path;
  }
  // Can succeed only if nothing of the two earlier bodies is left on the connection.
  connection.send(request_for(panel->url("/bytes/10")));
  const auto next = connection.read_response();
  EXPECT_EQ(next.status, 200);
  EXPECT_EQ(next.body.size(), 10u);
}

// The first four cases are other spellings of the local machine: 0 is the unspecified address,
// 2130706433 is 127 * 2^24 + 1, and 127.1 is short for 127.0.0.1. Comparing the text of the host
// would miss them, so the address has to be judged once it is resolved.
TEST_F(RelayServerTest, NeverRelaysToItselfWhateverTheAddressSays) {
  const std::string own = std::to_string(port());
  // Complete with token and a good upstream, so a relay that did connect to itself would fetch
  // /bytes/10 and answer 200.
  const std::string inner = target(panel->url("/bytes/10"));
  const std::string cases[] = {
      "http://0:" + own + inner,
      "http://2130706433:" + own + inner,
      "http://127.1:" + own + inner,
      "http://[::ffff:127.0.0.1]:" + own + inner,
      // A redirect hop to the relay is checked as well.
      panel->url("/redirect-to/" + percent_encode("http://127.0.0.1:" + own + inner)),
  };
  for (const auto& upstream : cases) {
    panel->reset();
    const auto r = raw_request(port(), target(upstream));
    // The exact status is left open. What counts is that the panel never sees /bytes/10, which it
    // could get only through a second pass of the relay; the redirect case may log its own first
    // request, so the log need not be empty.
    EXPECT_NE(r.status, 200) << upstream;
    for (const auto& request : panel->requests()) {
      EXPECT_EQ(request["path"].get<std::string>().find("/bytes/10"), std::string::npos) << upstream;
    }
  }
}

// The 200 has already gone out when the upstream breaks off, so the only way left to report it is
// an unfinished body. The sized response stops short of its 100000 bytes and the chunked one must
// lack its final chunk, yet the 5000 bytes that did arrive are passed on in both.
TEST_F(RelayServerTest, UpstreamBreakingOffEndsTheBody) {
  for (const char* path : {"/cut/5000/bytes/100000", "/cut/5000/nolength/bytes/100000"}) {
    const auto r = raw_request(port(), target(panel->url(path)));
    EXPECT_EQ(r.status, 200) << path;
    EXPECT_FALSE(r.complete) << path;  // closed before the promised end
    EXPECT_EQ(r.body.size(), 5000u) << path;
  }
}

// The peak is measured, not the current size, so that a short spike shows as well. Relay and
// client live in the same process, so the 40 MiB have to cover both of them.
TEST_F(RelayServerTest, LargeBodyRelaysInFlatMemory) {
  // 384 MiB, or 402653184 bytes, is nearly ten times the allowed growth, so a relay that collected
  // the body would be far over the bound.
  constexpr std::size_t kSize = 384u << 20;
  // Warm up the pools and the client before taking the baseline.
  ASSERT_EQ(raw_request(port(), target(panel->url("/gen/1048576/warm.ts"))).body.size(), 1048576u);
  const std::size_t before = testing::peak_resident_kib();
  RawConnection connection(port());
  connection.send(request_for(panel->url("/gen/" + std::to_string(kSize) + "/movie.mp4")));
  const auto r = connection.read_response(false, [](std::size_t) { return true; });
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(r.header("Content-Length"), std::to_string(kSize));
  // The high-water mark does not fall, so the unsigned difference cannot wrap. The division rounds
  // down to whole MiB.
  const std::size_t growth_mib = (testing::peak_resident_kib() - before) / 1024;
  RecordProperty("peak_growth_mib", static_cast<int>(growth_mib));
  EXPECT_LT(growth_mib, 40u) << "peak resident memory grew by " << growth_mib << " MiB";
}

TEST_F(RelayServerTest, DisconnectDropsTheUpstreamAtOnce) {
  RawConnection connection(port());
  connection.send(request_for(panel->url("/feed/gone/64/20/live.ts")));
  ASSERT_GT(connection.read_some(256 * 1024, 20000), 0u);
  // The feed must still be open at this point, otherwise its later `closed` would say nothing
  // about the disconnect.
  ASSERT_FALSE(feed("gone")["closed"].get<bool>());
  // Taken before close(), so the measured time includes the closing itself, the query to the panel
  // and the 10 ms pauses of eventually().
  const auto closed_at = std::chrono::steady_clock::now();
  connection.close();
  ASSERT_TRUE(eventually([] { return feed("gone")["closed"].get<bool>(); }));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - closed_at);
  RecordProperty("upstream_closed_after_ms", static_cast<int>(took.count()));
  // About 20-60 ms when the machine is idle; the bound leaves room for a loaded one.
  EXPECT_LT(took, 5s);
}

TEST_F(RelayServerTest, DisconnectDropsASilentUpstreamToo) {
  // One chunk, then a minute of silence: nothing arrives that could notice
  // the reader is gone, so the transfer itself has to ask.
  RawConnection connection(port());
  connection.send(request_for(panel->url("/feed/silent/16/60000/live.ts")));
  ASSERT_GT(connection.read_some(1024, 20000), 0u);
  connection.close();
  // The limit of ten seconds is well below the feed's pause of a minute, so this cannot pass
  // merely because the next chunk met a closed connection.
  EXPECT_TRUE(eventually([] { return feed("silent")["closed"].get<bool>(); }, 10s));
}

// The hold has to travel back through the chain: the client stops reading, the buffers towards it
// fill up, and the relay then stops taking data from the panel. The panel's `sent` counter makes
// this visible.
TEST_F(RelayServerTest, SlowReaderHoldsTheUpstreamBack) {
  const std::size_t before = testing::resident_kib();
  RawConnection connection(port());
  connection.send(request_for(panel->url("/feed/slow/256/0/live.ts")));
  ASSERT_GT(connection.read_some(1 << 20, 20000), 0u);
  // Stop reading; the upstream must come to a halt instead of filling memory.
  std::int64_t sent = -1;
  ASSERT_TRUE(eventually(
      [&] {
        // Two equal readings half a second apart count as a halt, and `sent` keeps the value for
        // the checks below. Each round lasts at least 500 ms, which is why the limit is 60 s here
        // and not the default.
        const auto now = feed("slow")["sent"].get<std::int64_t>();
        std::this_thread::sleep_for(500ms);
        const bool halted = now == feed("slow")["sent"].get<std::int64_t>();
        sent = now;
        return halted;
      },
      60s));
  // Some data is always under way in socket buffers and in the relay when the flow halts, so the
  // bound is generous; it is there to catch buffering without a limit.
  EXPECT_LT(sent, 64ll << 20) << "sent " << sent << " bytes to a reader that stopped";
  EXPECT_LT((testing::resident_kib() - std::min(before, testing::resident_kib())) / 1024, 20u);
  // Reading again resumes the flow.
  EXPECT_GT(connection.read_some(8 << 20, 20000), 0u);
  // The counter has to move past the halted value, which shows that the transfer was held back and
  // not ended.
  EXPECT_TRUE(eventually([&] { return feed("slow")["sent"].get<std::int64_t>() > sent; }));
}

TEST_F(RelayServerTest, ReaderThatStopsReadingIsDropped) {
  // One transfer thread and a short stall limit: a reader that takes
  // nothing more must give both back, so the next relay can run.
  RelayOptions options;
  options.token = kToken;
  // With a single thread, a stalled transfer that kept it would leave the last request of this
  // test unserved.
  options.transfer_threads = 1;
  options.write_stall_timeout = 300ms;
  auto started = RelayServer::start(runtime->io(), options);
  ASSERT_TRUE(started) << started.error();
  // The server stays inside `started` for the rest of the test. `stalled` is declared after it and
  // is therefore destroyed first.
  const auto stall_port = started.value()->port();

  RawConnection stalled(stall_port);
  stalled.send(request_for(panel->url("/feed/stalled/256/0/live.ts")));
  ASSERT_GT(stalled.read_some(64 * 1024, 20000), 0u);
  // Stop reading (the connection stays open). Before the fix nothing ever
  // ended this transfer.
  EXPECT_TRUE(eventually([] { return feed("stalled")["closed"].get<bool>(); }));
  // Goes to the relay with the single thread, not the fixture's, so a full answer proves that the
  // thread was given back.
  const auto next = raw_request(stall_port, target(panel->url("/bytes/100.ts")));
  EXPECT_EQ(next.status, 200);
  EXPECT_EQ(next.body.size(), 100u);
}

// The four feeds are opened first and stay open while forty images are fetched, so an image would
// fail or hang if live transfers used up what the relay has to offer.
TEST_F(RelayServerTest, ManyRelaysAtOnce) {
  std::vector<std::unique_ptr<RawConnection>> live;
  for (int i = 0; i < 4; ++i) {
    live.push_back(std::make_unique<RawConnection>(port()));
    live.back()->send(request_for(panel->url("/feed/live" + std::to_string(i) + "/32/10/live.ts")));
  }
  std::vector<std::thread> images;
  std::atomic<int> good{0};
  for (int i = 0; i < 40; ++i) {
    // `i` is captured by value because the loop changes it while the threads run. Each image has
    // its own size, from 2000 to 2039 bytes, so a mix-up between responses shows as a wrong
    // length.
    images.emplace_back([&, i] {
      const auto r = raw_request(port(), target(panel->url("/bytes/" + std::to_string(2000 + i) + ".png")));
      if (r.status == 200 && r.body.size() == static_cast<std::size_t>(2000 + i)) ++good;
    });
  }
  // Joined before `good` is read, and before the locals that the threads refer to go away.
  for (auto& t : images) t.join();
  EXPECT_EQ(good, 40);
  for (auto& c : live) EXPECT_GT(c->read_some(64 * 1024, 20000), 0u);
}

}  // namespace
}  // namespace kestro::proxy
