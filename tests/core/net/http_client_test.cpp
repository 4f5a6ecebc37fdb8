/*
 * Runs HttpClient over local connections against a FakePanel and checks both ends: the Result the
 * caller gets and the requests the panel recorded. Most tests pick a Profile, let the fixture's
 * get() build a client for it, and steer the panel's behaviour through the path they ask for. The
 * panel and the process environment are shared by the whole suite, so the fixture clears both
 * before each test. Address encoding and the choice of a proxy are also tested as plain functions,
 * with the environment and the desktop's answer passed in as callbacks.
 */
#include "core/net/http_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <new>
#include <stdexcept>
#include <thread>

#include "core/common/text.h"
#include "core/net/proxy_env.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::net {
namespace {

using testing::FakePanel;
using namespace std::chrono_literals;

// One panel serves all tests of the suite. A test may therefore count on an empty request log at
// its start, but not on a panel or port of its own.
class HttpClientTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { panel = new FakePanel(FakePanel::Options{.tls = true}); }
  static void TearDownTestSuite() { delete panel; }
  void SetUp() override {
    // Proxy variables from the developer's shell would send the requests elsewhere, and those set
    // by a proxy test outlive it in this process. REQUEST_METHOD belongs to the list because it
    // decides whether HTTP_PROXY counts.
    for (const char* name : {"HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy", "ALL_PROXY", "all_proxy",
                             "NO_PROXY", "no_proxy", "REQUEST_METHOD"}) {
      unsetenv(name);
    }
    // Tests index requests() from 0 and check its size, so requests of the test before must be
    // gone.
    panel->reset();
  }

  // Builds a client for this one call and drops it afterwards. Tests that need several requests on
  // the same client, or limits set on the request, create the client themselves.
  static Result<Response> get(Profile profile, const std::string& url, Headers headers = {}) {
    auto client = HttpClient::create(profile);
    EXPECT_TRUE(client.ok());
    return client.value()->get(Request{.url = url, .headers = std::move(headers)});
  }

  // Static because the suite hooks and get() have no fixture object; it is valid only between
  // SetUpTestSuite and TearDownTestSuite.
  static FakePanel* panel;
};
FakePanel* HttpClientTest::panel = nullptr;

TEST_F(HttpClientTest, EachProfileSendsItsUserAgentAndFixedHeadersInOrder) {
  const std::string firefox = "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0) Gecko/20100101 Firefox/119.0";
  struct Case {
    Profile profile;
    const char* agent;  // nullptr: no User-Agent header at all
    std::string fixed;  // the fixed headers, in order, as the server saw them
  };
  const std::vector<Case> cases = {
      {Profile::SharedRelay, "IPTVSmartersPro", ""},
      {Profile::Xtream, "Mozilla/5.0 ZozediVURE/2.0", ""},
      {Profile::XtreamLive, "Mozilla/5.0 ZozediVURE/2.0", ""},
      {Profile::XtreamList, "IPTVSmartersPro", ""},
      {Profile::XtreamBare, nullptr, ""},
      {Profile::Browser, std::string(kBrowserUserAgent).c_str(),
       "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\n"
       "Accept-Language: en-US,en;q=0.9\nAccept-Encoding: gzip, deflate\nConnection: keep-alive\n"},
      {Profile::Download, firefox.c_str(),
       "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8\n"
       "Accept-Language: en-US,en;q=0.5\nAccept-Encoding: gzip, deflate, br\nConnection: keep-alive\n"
       "Upgrade-Insecure-Requests: 1\n"},
      {Profile::Update, "KestroIPT/1.0", ""},
      {Profile::Fetch, "Lavf/60.3.100", ""},
  };
  for (const auto& c : cases) {
    // Clears the log for each profile, so that seen[0] is this profile's request and the size
    // check below means one request per call.
    panel->reset();
    // The relay profile is reached through the process-wide client, which is how this case also
    // covers shared_relay_client().
    auto response = c.profile == Profile::SharedRelay
                        ? shared_relay_client().get(Request{.url = panel->url("/text/hello")})
                        : get(c.profile, panel->url("/text/hello"));
    ASSERT_TRUE(response.ok()) << response.error();
    EXPECT_EQ(response->body, "hello from the fake panel\n");
    const auto seen = panel->requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["request_line"], "GET /text/hello HTTP/1.1");
    const auto* agent = FakePanel::header(seen[0], "User-Agent");
    if (c.agent == nullptr) {
      EXPECT_EQ(agent, nullptr) << "the bare profile sends no User-Agent";
    } else {
      ASSERT_NE(agent, nullptr) << c.agent;
      EXPECT_EQ(*agent, c.agent);
    }
    const std::string block = FakePanel::header_block(seen[0]);
    if (!c.fixed.empty()) {
      // The fixed headers are searched as one piece of text, so a changed order or another header
      // between them fails as well as a missing one.
      EXPECT_NE(block.find(c.fixed), std::string::npos) << block;
    } else {
      // A profile without fixed headers gets an automatic Accept-Encoding. It differs in content
      // from the browser profile's own "gzip, deflate", so the two cannot be mistaken for each
      // other.
      EXPECT_EQ(*FakePanel::header(seen[0], "Accept-Encoding"), "gzip, br, deflate") << block;
    }
  }
  // Limits of minutes cannot be waited for in a test, so the settings are read instead. Xtream has
  // no total limit at all, which is an empty optional and not zero.
  EXPECT_EQ(settings_of(Profile::SharedRelay).idle_connections_per_host, 10);
  EXPECT_EQ(settings_of(Profile::Browser).total_timeout, 120s);
  EXPECT_EQ(settings_of(Profile::Browser).connect_timeout, 30s);
  EXPECT_EQ(settings_of(Profile::Download).total_timeout, 900s);
  EXPECT_EQ(settings_of(Profile::XtreamBare).total_timeout, 60s);
  EXPECT_FALSE(settings_of(Profile::Xtream).total_timeout.has_value());
}

TEST_F(HttpClientTest, FollowsTenRedirectsAndFailsOnTheEleventh) {
  // Each hop counts the number in the path down by one: 10 to 1 answer with a redirect and 0
  // serves the text. That makes 10 hops and 11 requests, and the query has to survive all of them.
  auto ten = get(Profile::Xtream, panel->url("/redirect/10/text/hello?x=1"));
  ASSERT_TRUE(ten.ok()) << ten.error();
  EXPECT_EQ(ten->head.status, 200);
  EXPECT_EQ(ten->body, "hello from the fake panel\n");
  EXPECT_EQ(ten->head.effective_url, panel->url("/redirect/0/text/hello?x=1"));
  EXPECT_EQ(panel->requests().size(), 11u);

  // One more step in the countdown needs an eleventh hop, and the call must fail rather than hand
  // back the last redirect as its answer.
  auto eleven = get(Profile::Xtream, panel->url("/redirect/11/text/hello"));
  ASSERT_FALSE(eleven.ok());
  EXPECT_NE(eleven.error().find("too many redirects"), std::string::npos);
}

TEST_F(HttpClientTest, DecodesCompressedBodiesWhateverWasAnnounced) {
  for (const char* path : {"/gzip/text/hello", "/deflate/text/hello", "/redirect/2/gzip/text/hello"}) {
    // The three profiles announce different encodings: Xtream the automatic list, Browser gzip and
    // deflate, Download also br by its own header. A header set by the profile must not switch
    // decoding off.
    for (Profile profile : {Profile::Xtream, Profile::Browser, Profile::Download}) {
      auto response = get(profile, panel->url(path));
      ASSERT_TRUE(response.ok()) << path << ": " << response.error();
      EXPECT_EQ(response->body, "hello from the fake panel\n") << path;
    }
  }
}

TEST_F(HttpClientTest, RangeRequestsGetNoAutomaticAcceptEncoding) {
  // A range counts the bytes of the encoded form when the answer is compressed, so bytes=0-9 would
  // be ten bytes of gzip. Leaving the header out keeps the range on the plain content.
  auto response = get(Profile::Fetch, panel->url("/bytes/100"), {{"Range", "bytes=0-9"}});
  ASSERT_TRUE(response.ok()) << response.error();
  const auto seen = panel->requests();
  EXPECT_EQ(FakePanel::header(seen[0], "Accept-Encoding"), nullptr) << FakePanel::header_block(seen[0]);
  EXPECT_EQ(*FakePanel::header(seen[0], "Range"), "bytes=0-9");
}

TEST_F(HttpClientTest, SpeaksOnlyHttpAndHttpsAlsoAcrossRedirects) {
  // The first five are refused as given. The last two are valid http addresses whose redirect
  // leads to file: or ftp:, so the scheme has to be checked again at the hop.
  for (const std::string& url :
       std::vector<std::string>{"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "-o/tmp/x",
                                "not a url", panel->url("/redirect-to/file%3A%2F%2F%2Fetc%2Fpasswd"),
                                panel->url("/redirect-to/ftp%3A%2F%2F127.0.0.1%2Fx")}) {
    auto response = get(Profile::Browser, url);
    ASSERT_FALSE(response.ok()) << url;
    // All of them give the same message, also the ones that are no address at all; "-o/tmp/x" must
    // be treated as a bad address and not as an option.
    EXPECT_NE(response.error().find("only http and https"), std::string::npos) << url << ": " << response.error();
  }
  // The scheme is compared without regard to letter case, and as a whole: sharing the first four
  // letters with http is not enough.
  EXPECT_TRUE(is_http_url("HTTPS://example.com/a"));
  EXPECT_FALSE(is_http_url("httpx://example.com/a"));
}

TEST(RequestAddress, EncodesWhatBrowsersEncodeAndRefusesControlCharacters) {
  // A value means the address to send, nullopt a refusal. Control characters are refused and not
  // encoded, because a line break in the address could start a header of its own. Percent signs
  // stay as they are, otherwise %20 would become %2520 and name another file. The explicit length
  // in the NUL case keeps that byte in the string, where a plain literal would end before it.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"http://h/logos/Sky News.png", "http://h/logos/Sky%20News.png"},
      {"http://h/movie/u/p/The Matrix (1999).mkv", "http://h/movie/u/p/The%20Matrix%20(1999).mkv"},
      {"http://h/a b?q=c d#e f", "http://h/a%20b?q=c%20d#e%20f"},
      {"http://h/\"<>`{}|\\^", "http://h/%22%3C%3E%60%7B%7D%7C%5C%5E"},
      {"http://h/Caf\xC3\xA9.png", "http://h/Caf%C3%A9.png"},
      {"  http://h/x.ts ", "http://h/x.ts"},                                             // blanks around are dropped
      {"http://h/already%20encoded?a=%2F&b=1", "http://h/already%20encoded?a=%2F&b=1"},  // unchanged
      {"http://user:p w@h:8080", "http://user:p w@h:8080"},                              // the host part is left alone
      {"http://h/a\r\nX-Injected: 1", std::nullopt},
      {"http://h/a\tb", std::nullopt},
      {std::string("http://h/a\0b", 11), std::nullopt},
      {"http://h/a\x7F", std::nullopt},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(encode_request_address(given), expected) << given;
}

TEST_F(HttpClientTest, AddressesWithSpacesAreSentEncoded) {
  auto response = get(Profile::Xtream, panel->url("/text/hello?logo=Sky News.png"));
  ASSERT_TRUE(response.ok()) << response.error();
  // The request line is split at blanks, so an unencoded one in the address would break it apart.
  EXPECT_EQ(panel->requests()[0]["request_line"], "GET /text/hello?logo=Sky%20News.png HTTP/1.1");
  // A Location with a space is followed the same way.
  panel->reset();
  response = get(Profile::Xtream, panel->url("/redirect-to/%2Ftext%2Fhello%3Fa%3Db%2520c"));
  ASSERT_TRUE(response.ok()) << response.error();
  // Entry 0 is the request that was redirected; entry 1 is the hop.
  EXPECT_EQ(panel->requests()[1]["request_line"], "GET /text/hello?a=b%20c HTTP/1.1");

  auto refused = get(Profile::Xtream, panel->url("/text/hello\r\nX-Injected: 1"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "invalid address: it contains line breaks or other control characters");
  // Still the two requests of the redirect above: the address was refused before anything was
  // sent.
  EXPECT_EQ(panel->requests().size(), 2u);
}

TEST_F(HttpClientTest, SelfSignedCertificateIsATransportError) {
  // The TLS listener answers the same paths, but its certificate does not verify. The failure
  // arrives as an error and not as a Response with a status.
  auto response = get(Profile::Xtream, panel->tls_url("/text/hello"));
  ASSERT_FALSE(response.ok());
  EXPECT_NE(response.error().find("certificate"), std::string::npos) << response.error();
}

TEST_F(HttpClientTest, ErrorsNeverCarryTheAddress) {
  // A refused connection: nothing listens on port 1.
  const std::string url = "http://127.0.0.1:1/player_api.php?username=u&password=s3cret";
  auto response = get(Profile::Xtream, url);
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error().find("s3cret"), std::string::npos) << response.error();
}

TEST_F(HttpClientTest, StreamsChunksAndStopsWhenAsked) {
  auto client = HttpClient::create(Profile::Download).value();
  int heads = 0;
  std::size_t received = 0;
  // Called once the head is there; returning true lets the transfer go on. The address redirects
  // once, and the count of 1 below shows that the 302's own head is not passed on.
  StreamCallbacks all{[&](const ResponseHead& head) {
                        ++heads;
                        EXPECT_EQ(head.content_length, 1000000);
                        return true;
                      },
                      [&](std::string_view chunk) {
                        // How the body is cut into chunks is not fixed, so only the sum of their
                        // sizes is checked.
                        received += chunk.size();
                        return true;
                      }};
  auto head = client->stream(Request{.url = panel->url("/redirect/1/bytes/1000000")}, all);
  ASSERT_TRUE(head.ok()) << head.error();
  EXPECT_EQ(heads, 1);
  EXPECT_EQ(received, 1000000u);

  // Either callback may be null. Returning false from the chunk callback ends the transfer, and
  // the caller sees that as the error "aborted", not as a short success.
  StreamCallbacks stop{nullptr, [](std::string_view) { return false; }};
  auto stopped = client->stream(Request{.url = panel->url("/bytes/1000000")}, stop);
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error(), "aborted");
}

TEST_F(HttpClientTest, TotalTimeLimitEndsAStalledBody) {
  auto client = HttpClient::create(Profile::Update).value();
  // The panel sends its head and then stops, so only a time limit can end the call. The limit in
  // the request replaces the profile's for this call.
  auto response = client->get(Request{.url = panel->url("/stall/bytes/100"), .total_timeout = 300ms});
  ASSERT_FALSE(response.ok());
  EXPECT_NE(response.error().find("timed out"), std::string::npos) << response.error();
}

TEST_F(HttpClientTest, StallLimitEndsATransferThatStopsSending) {
  // The commands' profiles have no total limit or a long one; a server that
  // sends its head and then nothing must still let the call end.
  for (Profile profile : {Profile::Xtream, Profile::XtreamList, Profile::Download, Profile::Fetch}) {
    // Read from the settings, as a minute is too long to wait for here; the transfer below uses
    // one second instead.
    EXPECT_EQ(settings_of(profile).stall_timeout, 60s);
  }
  // The relay has no stall limit, so a quiet stream is not cut off by this rule.
  EXPECT_EQ(settings_of(Profile::SharedRelay).stall_timeout, std::nullopt);
  auto client = HttpClient::create(Profile::Xtream).value();
  const auto start = std::chrono::steady_clock::now();
  auto response = client->get(Request{.url = panel->url("/stall/bytes/100"), .stall_timeout = 1s});
  ASSERT_FALSE(response.ok());
  // The stall limit says "too slow" where the total limit says "timed out", so the text tells
  // which of the two ended the call.
  EXPECT_NE(response.error().find("too slow"), std::string::npos) << response.error();
  // A wide margin above the 1 s asked for, yet far below the profile's 60 s: it fails if the
  // request's own value is ignored.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(HttpClientTest, TheStallRuleStartsWhenTheHeadHasArrived) {
  // A panel that needs longer than the stall limit to begin a large answer
  // is within its rights while the total limit allows it.
  auto client = HttpClient::create(Profile::XtreamLive).value();
  // The first byte comes after 2.5 s, well past the stall limit of 1 s. If the clock of that rule
  // ran from the start of the request, this call would fail.
  auto slow_start = client->get(Request{.url = panel->url("/firstbyte/2500/text/hello"), .stall_timeout = 1s});
  ASSERT_TRUE(slow_start.ok()) << slow_start.error();
  EXPECT_EQ(slow_start->body, "hello from the fake panel\n");
  // The total limit still holds before the head.
  auto too_late = client->get(
      Request{.url = panel->url("/firstbyte/3000/text/hello"), .total_timeout = 1000ms, .stall_timeout = 1s});
  ASSERT_FALSE(too_late.ok());
  EXPECT_NE(too_late.error().find("timed out"), std::string::npos) << too_late.error();
}

TEST_F(HttpClientTest, ARedirectsOwnBodyIsNotReadBeforeTheHop) {
  // The 302 sends a body that never ends; the hop must not wait for it.
  auto client = HttpClient::create(Profile::Update).value();
  // The total limit is there to turn a client that waits for the endless body into a failed test
  // after 5 s instead of one that hangs.
  auto response = client->get(Request{.url = panel->url("/redirectbody/text/hello"), .total_timeout = 5000ms});
  ASSERT_TRUE(response.ok()) << response.error();
  EXPECT_EQ(response->body, "hello from the fake panel\n");
  EXPECT_EQ(response->head.effective_url, panel->url("/text/hello"));
}

TEST_F(HttpClientTest, AnswersEndAtTheirLimitOnTheDecodedSize) {
  struct Case {
    const char* path;
    std::uint64_t limit;
    bool passes;
  };
  // The limit is 1 MiB, 1048576 bytes. The first answer is far below it on the wire and is caught
  // only by counting decoded bytes; the second announces 3000000 and can be refused on that; the
  // third announces nothing and has to be counted. A body of exactly the limit passes, so only the
  // first byte beyond it is too much.
  const std::vector<Case> cases = {
      {"/bomb/64/x", 1 << 20, false},               // 64 KiB of gzip, 64 MiB decoded
      {"/bytes/3000000", 1 << 20, false},           // refused on its announced length
      {"/nolength/bytes/3000000", 1 << 20, false},  // counted as it arrives
      {"/bytes/1048576", 1 << 20, true},            // exactly the limit
      {"/gzip/bytes/1048576", 1 << 20, true},
  };
  // One client serves all cases, so the answers that pass also show that a transfer cut short does
  // not spoil the ones after it.
  auto client = HttpClient::create(Profile::Xtream).value();
  for (const auto& c : cases) {
    auto response = client->get(Request{.url = panel->url(c.path), .body_limit = c.limit});
    if (c.passes) {
      ASSERT_TRUE(response.ok()) << c.path << ": " << response.error();
      EXPECT_EQ(response->body.size(), c.limit) << c.path;
    } else {
      ASSERT_FALSE(response.ok()) << c.path;
      // All three ways of exceeding the limit give the same text, with the limit written in MiB.
      EXPECT_EQ(response.error(), "answer too large: more than 1 MiB once decoded") << c.path;
    }
  }
  EXPECT_EQ(answer_too_large(std::uint64_t{512} << 20), "answer too large: more than 512 MiB once decoded");
  // Every profile of a command has a limit far above real answers; the
  // relay streams in constant memory and has none.
  for (Profile profile : {Profile::Xtream, Profile::XtreamLive, Profile::XtreamList, Profile::XtreamBare,
                          Profile::Browser, Profile::Download, Profile::Update, Profile::Fetch}) {
    // ASSERT and not EXPECT, because the next two lines read the optional's value.
    ASSERT_TRUE(settings_of(profile).body_limit.has_value());
    EXPECT_GE(*settings_of(profile).body_limit, std::uint64_t{256} << 20);
    // The shift is done in 64 bits, as 2 shifted left by 30 does not fit a 32-bit int.
    EXPECT_LE(*settings_of(profile).body_limit, std::uint64_t{2} << 30);
  }
  EXPECT_FALSE(settings_of(Profile::SharedRelay).body_limit.has_value());
}

TEST_F(HttpClientTest, AskingForIdentityTakesTheBytesAsTheyCame) {
  // A server may compress anyway; the bytes are then kept as sent, not
  // grown in memory.
  auto client = HttpClient::create(Profile::Fetch).value();
  // The caller's own Accept-Encoding of identity turns decoding off for this request, even though
  // the answer is marked as gzip.
  auto raw = client->get(Request{.url = panel->url("/bomb/64/x"), .headers = {{"Accept-Encoding", "identity"}}});
  ASSERT_TRUE(raw.ok()) << raw.error();
  // Decoded, the body would be 64 MiB; staying below 100000 bytes shows that it was not expanded.
  // The two bytes checked next are the signature a gzip stream starts with.
  EXPECT_LT(raw->body.size(), 100000u);
  EXPECT_EQ(raw->body.substr(0, 2), "\x1f\x8b");
  // Without the request for identity the same profile decodes.
  auto decoded = client->get(Request{.url = panel->url("/gzip/text/hello")});
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->body, "hello from the fake panel\n");
}

TEST_F(HttpClientTest, AThrowingConsumerEndsTheTransferWithItsReason) {
  auto client = HttpClient::create(Profile::Download).value();
  // An exception from a callback must come back as the call's error and not leave stream().
  // std::bad_alloc is reported as "out of memory", other exceptions such as the length_error below
  // with their own text.
  StreamCallbacks throws_on_head{[](const ResponseHead&) -> bool { throw std::bad_alloc(); }, nullptr};
  auto head = client->stream(Request{.url = panel->url("/bytes/1000")}, throws_on_head);
  ASSERT_FALSE(head.ok());
  EXPECT_EQ(head.error(), "out of memory");
  StreamCallbacks throws_on_chunk{nullptr, [](std::string_view) -> bool { throw std::length_error("too long"); }};
  head = client->stream(Request{.url = panel->url("/bytes/1000")}, throws_on_chunk);
  ASSERT_FALSE(head.ok());
  EXPECT_EQ(head.error(), "too long");
  // The handle goes back to the pool in order.
  EXPECT_TRUE(client->get(Request{.url = panel->url("/bytes/1000")}).ok());
}

TEST_F(HttpClientTest, SharedClientServesManyThreadsAtOnce) {
  std::vector<std::thread> threads;
  // The workers only count, and the check follows after all have been joined. The counter is
  // atomic because eight threads raise it.
  std::atomic<int> ok{0};
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 5; ++j) {
        // All threads use the same client object at once; 8 threads with 5 requests each make the
        // 40 expected below.
        auto r = shared_relay_client().get(Request{.url = panel->url("/bytes/5000")});
        if (r.ok() && r->body.size() == 5000) ++ok;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok.load(), 40);
}

TEST_F(HttpClientTest, HttpsProxyCarriesHttpsRequestsUnlessNoProxyNamesTheHost) {
  const std::string proxy = panel->url();
  // The panel plays the proxy here. SetUp removes the variable again before the next test of this
  // fixture.
  setenv("HTTPS_PROXY", proxy.c_str(), 1);
  (void)get(Profile::Xtream, panel->tls_url("/text/hello"));  // fails on the certificate, after the tunnel
  auto seen = panel->requests();
  // Only the CONNECT is recorded. The request itself would follow inside the tunnel, after a
  // handshake that fails on the certificate.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["method"], "CONNECT");
  // A tunnel is asked for by host and port alone, so the proxy does not learn the path.
  EXPECT_EQ(seen[0]["path"], "127.0.0.1:" + std::to_string(panel->tls_port()));

  panel->reset();
  // HTTPS_PROXY is still set, so it is the exception alone that makes this request go direct. It
  // also shows that a lower-case no_proxy works beside an upper-case proxy variable.
  setenv("no_proxy", "127.0.0.1", 1);
  auto direct = get(Profile::Xtream, panel->tls_url("/text/hello"));
  EXPECT_TRUE(panel->requests().empty()) << "no tunnel was asked for";
  ASSERT_FALSE(direct.ok());
  // The same certificate error as without a proxy proves that the TLS port was really reached.
  EXPECT_NE(direct.error().find("certificate"), std::string::npos) << direct.error();
}

TEST_F(HttpClientTest, UpperCaseHttpProxyIsHonouredUnlessRequestMethodIsSet) {
  setenv("HTTP_PROXY", panel->url().c_str(), 1);
  // Names under .invalid are reserved and do not resolve, so an answer can only have come through
  // the proxy. A proxy for plain http gets the full address in the request line.
  auto proxied = get(Profile::Xtream, "http://panel.invalid/text/hello");
  ASSERT_TRUE(proxied.ok()) << proxied.error();
  EXPECT_EQ(panel->requests()[0]["request_line"], "GET http://panel.invalid/text/hello HTTP/1.1");

  // In a CGI process a request's Proxy header turns into HTTP_PROXY, so that spelling is ignored
  // as soon as REQUEST_METHOD is set. The request then goes direct and fails on the unknown host.
  setenv("REQUEST_METHOD", "GET", 1);
  EXPECT_FALSE(get(Profile::Xtream, "http://panel.invalid/text/hello").ok());
}

TEST(ChooseProxy, ReadsTheVariablesInEitherCase) {
  using Env = std::map<std::string, std::string>;
  struct Case {
    Env env;
    std::string scheme;
    std::string proxy;
    std::string no_proxy;
  };
  // The variable for the scheme comes first, then ALL_PROXY. With REQUEST_METHOD set, upper-case
  // HTTP_PROXY is skipped and the choice falls through to all_proxy. The no_proxy list is handed
  // back as written beside the proxy; an example.com entry does not change the proxy chosen here.
  const std::vector<Case> cases = {
      {{}, "http", "", ""},
      {{{"HTTP_PROXY", "http://a:1"}}, "http", "http://a:1", ""},
      {{{"http_proxy", "http://a:1"}}, "http", "http://a:1", ""},
      {{{"HTTP_PROXY", "http://a:1"}}, "https", "", ""},
      {{{"https_proxy", "http://b:2"}, {"HTTP_PROXY", "http://a:1"}}, "https", "http://b:2", ""},
      {{{"HTTP_PROXY", "http://a:1"}, {"REQUEST_METHOD", "GET"}}, "http", "", ""},
      {{{"http_proxy", "http://a:1"}, {"REQUEST_METHOD", "GET"}, {"all_proxy", "socks5://c:3"}},
       "http",
       "socks5://c:3",
       ""},
      {{{"ALL_PROXY", "http://c:3"}, {"NO_PROXY", "example.com"}}, "https", "http://c:3", "example.com"},
      {{{"no_proxy", "*"}}, "http", "", "*"},
  };
  for (const auto& c : cases) {
    // The environment is passed in as a lookup, so the cases neither depend on nor change the real
    // one. nullopt means unset, which is not the same as an empty text.
    const auto choice = choose_proxy(c.scheme, [&](const char* name) -> std::optional<std::string> {
      auto it = c.env.find(name);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    });
    EXPECT_EQ(choice.proxy, c.proxy);
    EXPECT_EQ(choice.no_proxy, c.no_proxy);
  }
}

TEST(ChooseProxy, AsksTheDesktopOnlyWhenNoVariableIsSet) {
  using Env = std::map<std::string, std::string>;
  std::vector<std::string> asked;
  const SystemProxyLookup desktop = [&](const std::string& address) -> std::optional<std::string> {
    asked.push_back(address);
    if (address.starts_with("https://")) return "socks5://s:1080";
    if (address == "http://direct.example/") return "direct://";
    if (address == "http://odd.example/") return "ftp://x:21";
    return "http://p:3128";
  };
  struct Case {
    Env env;
    std::string scheme;
    std::string address;
    std::string proxy;
    bool asked;
  };
  // One variable with a value is enough to keep the desktop out, even if it does not apply:
  // https_proxy does nothing for an http address, yet the result is direct. NO_PROXY alone has the
  // same effect.
  const std::vector<Case> cases = {
      {{}, "http", "http://h:8080/", "http://p:3128", true},
      {{}, "https", "https://h/", "socks5://s:1080", true},
      {{}, "http", "http://direct.example/", "", true},
      {{}, "http", "http://odd.example/", "", true},  // a form the transfer cannot speak: direct
      {{{"https_proxy", "http://b:2"}}, "http", "http://h/", "", false},
      {{{"NO_PROXY", "*"}}, "http", "http://h/", "", false},
      {{{"HTTP_PROXY", ""}}, "http", "http://h/", "http://p:3128", true},  // empty counts as unset
  };
  for (const auto& c : cases) {
    // The list is shared by all cases, so it is emptied before each to make the count below that
    // of a single choice.
    asked.clear();
    const auto choice = choose_proxy(
        c.scheme,
        [&](const char* name) -> std::optional<std::string> {
          auto it = c.env.find(name);
          if (it == c.env.end()) return std::nullopt;
          return it->second;
        },
        c.address, desktop);
    EXPECT_EQ(choice.proxy, c.proxy) << c.address;
    EXPECT_EQ(asked.size(), c.asked ? 1u : 0u) << c.address;
  }
}

TEST_F(HttpClientTest, RequestsFollowTheDesktopsProxyAndTellItNoMoreThanTheHost) {
  std::vector<std::string> asked;
  const std::string proxy = panel->url();
  // The lookup is set for the whole process, not for one client.
  set_system_proxy_lookup([&](const std::string& address) -> std::optional<std::string> {
    asked.push_back(address);
    return proxy;
  });
  auto proxied = get(Profile::Xtream, "http://panel.invalid:8080/player_api.php?username=u&password=s3cret");
  // Taken out before the first ASSERT, which may leave the test early. The lambda refers to locals
  // of this test, so a later request must not find it still in place.
  set_system_proxy_lookup(nullptr);
  ASSERT_TRUE(proxied.ok()) << proxied.error();
  EXPECT_EQ(panel->requests()[0]["request_line"],
            "GET http://panel.invalid:8080/player_api.php?username=u&password=s3cret HTTP/1.1");
  ASSERT_EQ(asked.size(), 1u);
  // Path and query are cut off and the port is kept: the desktop can pick a proxy by host without
  // seeing the name and password in the query.
  EXPECT_EQ(asked[0], "http://panel.invalid:8080/");
}

}  // namespace
}  // namespace kestro::net
