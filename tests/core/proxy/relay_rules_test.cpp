/*
 * Pins down the rules of the relay with tables of inputs and exact answers, without opening a
 * connection. A request target goes through query parsing and a second decoding into
 * plan_request(), which gives either a plan with the upstream URL and headers or a finished plain
 * answer. The upstream's response head is reduced to facts, from which the headers for the client
 * are built. The opposite direction, building a proxied address, is checked by reading it back
 * with the same parser. Header lists are compared as ordered pairs, so position counts as well as
 * content.
 */
#include "core/proxy/relay_rules.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "core/proxy/proxy_endpoint.h"

namespace kestro::proxy {
namespace {

// parse_query() undoes one layer of escapes and decode_url_again() the second. With "a%252Bb" the
// first pass gives "a%2Bb" and the second "a+b"; "%25ff" becomes "%ff" and then a lone byte that
// is not UTF-8, which empties the whole result.
TEST(RelayQuery, DecodesTheUrlTwice) {
  struct Case {
    const char* query;
    const char* url;  // after the second decoding
  };
  const Case cases[] = {
      {"url=http%3A%2F%2Fh%2Flive%2Fu%2Fp%2F7.ts", "http://h/live/u/p/7.ts"},
      {"url=http://h/a+b", "http://h/a b"},              // '+' is a space in a query
      {"url=http%3A%2F%2Fh%2Fa%252Bb", "http://h/a+b"},  // escapes of the upstream URL decoded too
      {"url=http://h/100%25x", "http://h/100%x"},        // "%x" is no escape: kept
      {"url=http://h/%zz", "http://h/%zz"},              // stray '%' kept
      {"url=%25ff", ""},                                 // not UTF-8 after decoding: empty
      {"url=http://h/%25C3%25A9", "http://h/\xC3\xA9"},
      {"url=http://a&url=http://b", "http://b"},  // the last value wins
      {"token=t&url=http%3A%2F%2Fh%2F%3Fa%3D1%26b%3D2", "http://h/?a=1&b=2"},
  };
  for (const auto& c : cases) {
    const auto params = parse_query(c.query);
    // Stops at a missing key, since at() below needs it to be there.
    ASSERT_TRUE(params.contains("url")) << c.query;
    EXPECT_EQ(decode_url_again(params.at("url")), c.url) << c.query;
  }
}

// classify() and guess_content_type() judge the URL separately and can disagree. "logo.PNG" is no
// image to classify() yet is guessed as image/png, and "/movie/poster.jpg" is both file and image
// while its guessed type is video/mp4. A change to one of them therefore does not carry over to
// the other.
TEST(RelayClassification, FileImageAndGuessedType) {
  struct Case {
    const char* url;
    bool file;
    bool image;
    const char* type;
  };
  const Case cases[] = {
      {"http://h/live/u/p/1.ts", false, false, "video/mp2t"},
      {"http://h/live/u/p/1.m3u8", false, false, "application/vnd.apple.mpegurl"},
      {"http://h/movie/u/p/9.mkv", true, false, "video/x-matroska"},
      {"http://h/series/u/p/3.avi", true, false, "video/x-msvideo"},
      {"http://h/clip.webm", true, false, "video/webm"},
      {"http://h/a.mp4?token=1", false, false, "application/octet-stream"},  // extension hidden by the query
      {"http://h/movie/u/p/9.mp4?x=1", true, false, "video/mp4"},            // "/movie/" decides
      {"http://h/series/u/p/9", true, false, "video/mp4"},
      {"http://h/logo.png", false, true, "image/png"},
      {"http://h/logo.PNG", false, false, "image/png"},  // classification is case-sensitive, the guess is not
      {"http://h/a.jpeg", false, true, "image/jpeg"},
      {"http://h/a.JPG", false, false, "image/jpeg"},
      {"http://h/a.webp", false, true, "image/webp"},
      {"http://h/a.gif", false, true, "image/gif"},
      {"http://h/movie/poster.jpg", true, true, "video/mp4"},  // "/movie/" comes before ".jpg" in the guess
      {"http://h/LIVE/x", false, false, "video/mp2t"},
      {"http://h/other", false, false, "application/octet-stream"},
  };
  for (const auto& c : cases) {
    const auto rc = classify(c.url);
    EXPECT_EQ(rc.file, c.file) << c.url;
    EXPECT_EQ(rc.image, c.image) << c.url;
    EXPECT_EQ(guess_content_type(c.url), c.type) << c.url;
  }
}

// The status is fixed at 200, so the cases that use this vary nothing but the headers.
net::ResponseHead head_with(net::Headers headers) {
  net::ResponseHead head;
  head.status = 200;
  head.headers = std::move(headers);
  return head;
}

// Each case runs the upstream's headers through read_upstream_facts() and
// relay_response_headers(). The expected shape is the same throughout: type and Accept-Ranges, the
// four CORS fields, then the length, range and cache fields that apply. In these cases
// Cache-Control is left out for file URLs, long-lived for images and no-cache for the rest.
TEST(RelayHeaders, ResponseHeadersInOrder) {
  using H = net::Headers;
  struct Case {
    const char* name;
    H upstream;
    const char* url;
    // A view is enough because the cases give string literals, which outlive the table.
    std::optional<std::string_view> origin;
    H expected;
  };
  const H cors{{"Access-Control-Allow-Origin", "*"},
               {"Access-Control-Allow-Methods", "GET, HEAD, OPTIONS"},
               {"Access-Control-Allow-Headers", "*"},
               {"Access-Control-Expose-Headers", "Content-Length, Content-Range, Accept-Ranges"}};
  // Builds an expected list by putting the shared CORS block between `front` and `back`. The loop
  // copies each pair, so replacing the origin leaves `cors` untouched for the next case.
  const auto with = [&](H front, H back, std::string origin = "*") {
    H all = std::move(front);
    for (auto h : cors) {
      if (h.first == "Access-Control-Allow-Origin") h.second = origin;
      all.push_back(h);
    }
    all.insert(all.end(), back.begin(), back.end());
    return all;
  };
  // A type that is missing, empty, application/octet-stream or not plain ASCII gives way to the
  // guess from the URL, while a specific one is kept with its parameters. Thus the .mkv sent as
  // octet-stream comes out as video/x-matroska, but "video/mp2t; charset=utf-8" stays as it is.
  const Case cases[] = {
      {"live ts without type",
       {},
       "http://h/live/u/p/1.ts",
       std::nullopt,
       with({{"Content-Type", "video/mp2t"}, {"Accept-Ranges", "bytes"}}, {{"Cache-Control", "no-cache, no-store"}})},
      {"octet-stream movie",
       {{"Content-Type", "application/octet-stream"}, {"Content-Length", "10"}},
       "http://h/movie/u/p/9.mkv",
       std::nullopt,
       with({{"Content-Type", "video/x-matroska"}, {"Accept-Ranges", "bytes"}}, {{"Content-Length", "10"}})},
      {"type with parameters kept",
       {{"Content-Type", "video/mp2t; charset=utf-8"}},
       "http://h/live/1.ts",
       std::nullopt,
       with({{"Content-Type", "video/mp2t; charset=utf-8"}, {"Accept-Ranges", "bytes"}},
            {{"Cache-Control", "no-cache, no-store"}})},
      {"range answer",
       {{"Content-Type", "video/mp4"},
        {"Content-Length", "5"},
        {"Content-Range", "bytes 1000-1004/1005"},
        {"Accept-Ranges", "bytes"}},
       "http://h/movie/1.mp4",
       std::nullopt,
       with({{"Content-Type", "video/mp4"}, {"Accept-Ranges", "bytes"}},
            {{"Content-Length", "5"}, {"Content-Range", "bytes 1000-1004/1005"}})},
      {"upstream accept-ranges none",
       {{"Content-Type", "text/plain"}, {"Accept-Ranges", "none"}},
       "http://h/x",
       std::nullopt,
       with({{"Content-Type", "text/plain"}, {"Accept-Ranges", "none"}}, {{"Cache-Control", "no-cache, no-store"}})},
      {"image cached, origin echoed",
       {{"Content-Type", ""}},
       "http://h/logo.png",
       "app://localhost",
       with({{"Content-Type", "image/png"}, {"Accept-Ranges", "bytes"}},
            {{"Cache-Control", "public, max-age=2592000, immutable"}}, "app://localhost")},
      {"upper-case image not cached",
       {},
       "http://h/logo.PNG",
       std::nullopt,
       with({{"Content-Type", "image/png"}, {"Accept-Ranges", "bytes"}}, {{"Cache-Control", "no-cache, no-store"}})},
      {"non-ASCII values count as absent",
       {{"Content-Type", "video/\xE9"}, {"Accept-Ranges", "by\x01tes"}},
       "http://h/live/1",
       std::nullopt,
       with({{"Content-Type", "video/mp2t"}, {"Accept-Ranges", "bytes"}}, {{"Cache-Control", "no-cache, no-store"}})},
      {"a length that is no number is dropped",
       {{"Content-Type", "text/plain"}, {"Content-Length", "12, 12"}},
       "http://h/x",
       std::nullopt,
       with({{"Content-Type", "text/plain"}, {"Accept-Ranges", "bytes"}}, {{"Cache-Control", "no-cache, no-store"}})},
      {"decoded body loses its length",
       {{"Content-Type", "text/plain"}, {"Content-Encoding", "gzip"}, {"Content-Length", "3"}},
       "http://h/x",
       std::nullopt,
       with({{"Content-Type", "text/plain"}, {"Accept-Ranges", "bytes"}}, {{"Cache-Control", "no-cache, no-store"}})},
  };
  for (const auto& c : cases) {
    const auto facts = read_upstream_facts(head_with(c.upstream));
    EXPECT_EQ(relay_response_headers(facts, c.url, classify(c.url), c.origin), c.expected) << c.name;
  }
}

// Accept and Connection are there in each case, Range only when the client gave one, and the
// channel's own fields follow in the order they were passed.
TEST(RelayHeaders, UpstreamGetsAcceptConnectionRangeAndTheChannelsOwn) {
  EXPECT_EQ(upstream_request_headers(std::nullopt), (net::Headers{{"Accept", "*/*"}, {"Connection", "keep-alive"}}));
  EXPECT_EQ(upstream_request_headers("bytes=1000-"),
            (net::Headers{{"Accept", "*/*"}, {"Connection", "keep-alive"}, {"Range", "bytes=1000-"}}));
  EXPECT_EQ(upstream_request_headers("bytes=1-", {{"User-Agent", "VLC/3"}, {"Referer", "http://r/"}}),
            (net::Headers{{"Accept", "*/*"},
                          {"Connection", "keep-alive"},
                          {"Range", "bytes=1-"},
                          {"User-Agent", "VLC/3"},
                          {"Referer", "http://r/"}}));
}

// An absent value and an empty one both yield no field, so a user agent with an empty referer
// gives User-Agent alone. A tab may stay inside a value; CR, LF, 0x01 and 0x7F are refused, since
// a line break would start a new header.
TEST(ChannelHeaders, FieldsForWhatIsPresentAndNoLineBreaks) {
  EXPECT_EQ(channel_header_fields({}).value(), net::Headers{});
  EXPECT_EQ(channel_header_fields({"Mozilla/5.0 (X11)\tx", ""}).value(),
            (net::Headers{{"User-Agent", "Mozilla/5.0 (X11)\tx"}}));
  EXPECT_EQ(channel_header_fields({std::nullopt, "https://r.example/"}).value(),
            (net::Headers{{"Referer", "https://r.example/"}}));
  for (const char* bad : {"a\r\nX: 1", "a\n", "a\x01", "a\x7F"}) {
    // The user agent is tried alone and the referer beside a good user agent, so each message can
    // come only from the field it names.
    EXPECT_EQ(channel_header_fields({bad, std::nullopt}).error(),
              "Invalid user agent: control characters are not allowed");
    EXPECT_EQ(channel_header_fields({"ok", bad}).error(), "Invalid referer: control characters are not allowed");
  }
}

// The guard holds the token and the relay's own port, 41000, against which the requests are
// checked. Status 0 in the table stands for a RelayPlan; any other value is the status of a
// PlainAnswer that settles the request without an upstream.
TEST(RelayPlan, AnswersWithoutUpstream) {
  const RelayGuard guard{"secret", 41000};
  struct Case {
    const char* name;
    const char* method;
    std::string target;
    // acrm and acrh are the method and the header list that a browser announces in a CORS
    // preflight.
    std::optional<std::string_view> acrm;
    std::optional<std::string_view> acrh;
    unsigned status;  // 0: relayed
    const char* body;
  };
  // `url` comes last so that a case can add its encoded address by appending it.
  const std::string ok = "/stream?token=secret&url=";
  // The token must match in full: "secre", one byte short, is refused just like "secres" with a
  // wrong last byte. A bad address has two kinds of answer: 400 for control characters and for the
  // relay's own address, 502 for one that cannot serve as an upstream because of its scheme, shape
  // or decoding. "LocalHost" is recognised whatever its letter case, but the port has to match as
  // well, so 41001 on the same host is relayed.
  const Case cases[] = {
      {"no token", "GET", "/stream?url=http%3A%2F%2Fh%2F", {}, {}, 403, "Forbidden"},
      {"wrong token", "GET", "/stream?token=secres&url=http%3A%2F%2Fh%2F", {}, {}, 403, "Forbidden"},
      {"token prefix", "GET", "/stream?token=secre&url=http%3A%2F%2Fh%2F", {}, {}, 403, "Forbidden"},
      {"token differing in its first character",
       "GET",
       "/stream?token=xecret&url=http%3A%2F%2Fh%2F",
       {},
       {},
       403,
       "Forbidden"},
      {"token differing in the middle", "GET", "/stream?token=secXet&url=http%3A%2F%2Fh%2F", {}, {}, 403, "Forbidden"},
      {"missing url", "GET", "/stream?token=secret", {}, {}, 400, "Missing url parameter"},
      {"other path", "GET", "/other?token=secret&url=x", {}, {}, 404, "Not found"},
      {"POST", "POST", ok + "http%3A%2F%2Fh%2F", {}, {}, 405, "Method not allowed"},
      {"preflight allowed", "OPTIONS", ok + "x", "GET", "range, Accept", 204, ""},
      {"preflight, other method", "OPTIONS", ok + "x", "PUT", {}, 403, ""},
      {"preflight, other header", "OPTIONS", ok + "x", "GET", "Range, X-Custom", 403, ""},
      {"CR LF",
       "GET",
       ok + "http%3A%2F%2Fh%2Fa%0D%0AX-Injected%3A%201",
       {},
       {},
       400,
       "Invalid url parameter: control characters"},
      {"tab", "GET", ok + "http%3A%2F%2Fh%2Fa%09b", {}, {}, 400, "Invalid url parameter: control characters"},
      {"space", "GET", ok + "http%3A%2F%2Fh%2FSky%20News.png", {}, {}, 0, ""},
      {"user agent with CR LF",
       "GET",
       ok + "http%3A%2F%2Fh%2Fa&userAgent=VLC%0D%0AX-Injected%3A%201",
       {},
       {},
       400,
       "Invalid user agent: control characters are not allowed"},
      {"referer with a control character",
       "GET",
       ok + "http%3A%2F%2Fh%2Fa&referer=http%3A%2F%2Fr%2F%00",
       {},
       {},
       400,
       "Invalid referer: control characters are not allowed"},
      {"file scheme",
       "GET",
       ok + "file%3A%2F%2F%2Fetc%2Fpasswd",
       {},
       {},
       502,
       "Upstream error: unsupported URL scheme"},
      {"ftp scheme", "GET", ok + "ftp%3A%2F%2Fh%2Fx", {}, {}, 502, "Upstream error: unsupported URL scheme"},
      {"data URL", "GET", ok + "data%3Atext%2Fplain%2Cx", {}, {}, 502, "Upstream error: unsupported URL scheme"},
      {"one slash", "GET", ok + "http%3A%2Fh%2Fx", {}, {}, 502, "Upstream error: malformed URL"},
      {"no scheme", "GET", ok + "h%2Flive%2F1.ts", {}, {}, 502, "Upstream error: malformed URL"},
      {"empty", "GET", ok, {}, {}, 502, "Upstream error: empty or undecodable URL"},
      {"not UTF-8", "GET", ok + "%25ff", {}, {}, 502, "Upstream error: empty or undecodable URL"},
      {"itself",
       "GET",
       ok + "http%3A%2F%2F127.0.0.1%3A41000%2Fstream%3Furl%3Dx",
       {},
       {},
       400,
       "Invalid url parameter: the relay's own address"},
      {"itself by name",
       "GET",
       ok + "http%3A%2F%2FLocalHost%3A41000%2Fx",
       {},
       {},
       400,
       "Invalid url parameter: the relay's own address"},
      {"other local port", "GET", ok + "http%3A%2F%2F127.0.0.1%3A41001%2Fx", {}, {}, 0, ""},
      // '+' is a space in a query: an authority with a space or a byte no
      // host or user part can hold is not an address.
      {"plus in the authority",
       "GET",
       "/stream?token=secret&url=http://+c",
       {},
       {},
       502,
       "Upstream error: malformed URL"},
      {"space in the host",
       "GET",
       ok + "http%3A%2F%2Fexample.com%20x%2Flive%2F1.ts",
       {},
       {},
       502,
       "Upstream error: malformed URL"},
      {"spaces in the user part",
       "GET",
       ok + "http%3A%2F%2Fuser%20name%3Apa%20ss%40h%2Fx",
       {},
       {},
       502,
       "Upstream error: malformed URL"},
      {"space before the port",
       "GET",
       ok + "http%3A%2F%2Flocalhost%20%3A41000%2F",
       {},
       {},
       502,
       "Upstream error: malformed URL"},
      {"brace in the host", "GET", ok + "http%3A%2F%2Fh%7Bx%7D%2F", {}, {}, 502, "Upstream error: malformed URL"},
      {"international name", "GET", ok + "http%3A%2F%2Fb%C3%BCcher.example%2Fx.ts", {}, {}, 0, ""},
      {"https", "GET", ok + "https%3A%2F%2Fh%2Fx.ts", {}, {}, 0, ""},
  };
  for (const auto& c : cases) {
    IncomingRequest request;
    request.method = c.method;
    request.target = c.target;
    request.access_control_request_method = c.acrm;
    request.access_control_request_headers = c.acrh;
    const auto decision = plan_request(request, guard);
    // For a relayed case only the kind of decision is checked here; what a plan contains is
    // covered by the later RelayPlan tests.
    if (c.status == 0) {
      EXPECT_TRUE(std::holds_alternative<RelayPlan>(decision)) << c.name;
      continue;
    }
    const auto* answer = std::get_if<PlainAnswer>(&decision);
    // The pointer is null when a plan came back instead, so this must hold before status and body
    // are read.
    ASSERT_NE(answer, nullptr) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_EQ(answer->body, c.body) << c.name;
  }
}

TEST(RelayGuard, ResolvedAddressesOfTheRelayItself) {
  // htons() puts the port in network byte order, as a resolved address has it, while
  // leads_to_relay() is given the relay's port in host order.
  const auto v4 = [](const char* text, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, text, &a.sin_addr);
    return a;
  };
  const auto v6 = [](const char* text, std::uint16_t port) {
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(port);
    inet_pton(AF_INET6, text, &a.sin6_addr);
    return a;
  };
  const std::pair<sockaddr_in, bool> four[] = {
      {v4("127.0.0.1", 41000), true},  {v4("127.1.2.3", 41000), true}, {v4("0.0.0.0", 41000), true},
      {v4("127.0.0.1", 41001), false}, {v4("10.0.0.1", 41000), false}, {v4("128.0.0.1", 41000), false},
  };
  for (const auto& [address, itself] : four) {
    // The cast hides the concrete type, so the family set in the helper is what tells the two
    // address layouts apart.
    EXPECT_EQ(leads_to_relay(reinterpret_cast<const sockaddr&>(address), 41000), itself)
        << ntohl(address.sin_addr.s_addr);
  }
  const std::pair<const char*, bool> six[] = {
      {"::1", true},
      {"::", true},
      {"::ffff:127.0.0.1", true},
      {"::ffff:0.0.0.0", true},
      {"::ffff:10.0.0.1", false},
      {"2001:db8::1", false},
      {"::2", false},
  };
  for (const auto& [text, itself] : six) {
    const auto address = v6(text, 41000);
    EXPECT_EQ(leads_to_relay(reinterpret_cast<const sockaddr&>(address), 41000), itself) << text;
    // With port 41001 even the loopback entries must count as foreign, since another local service
    // may be a proper upstream.
    const auto other_port = v6(text, 41001);
    EXPECT_FALSE(leads_to_relay(reinterpret_cast<const sockaddr&>(other_port), 41000)) << text;
  }
}

// The length is kept only if it is one usable number that matches the body the client gets.
// Chunked framing and gzip both drop it, whatever the order or letter case of the fields. Two
// lengths are accepted only when equal: 87 and 87 give "87", 5 and 87 give nothing.
TEST(RelayHeaders, LengthIsPassedOnOnlyWhenItFramesTheBody) {
  struct Case {
    const char* name;
    net::Headers upstream;
    std::optional<std::string> length;
  };
  const Case cases[] = {
      {"plain length", {{"Content-Length", "87"}}, "87"},
      {"length and chunked", {{"Content-Length", "5"}, {"Transfer-Encoding", "chunked"}}, std::nullopt},
      {"chunked first", {{"transfer-encoding", "chunked"}, {"content-length", "5"}}, std::nullopt},
      {"two different lengths", {{"Content-Length", "5"}, {"Content-Length", "87"}}, std::nullopt},
      {"the same length twice", {{"Content-Length", "87"}, {"Content-Length", "87"}}, "87"},
      {"a list", {{"Content-Length", "5, 5"}}, std::nullopt},
      {"past 64 bits", {{"Content-Length", "99999999999999999999999"}}, std::nullopt},
      {"compressed", {{"Content-Length", "87"}, {"Content-Encoding", "gzip"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    net::ResponseHead head;
    head.status = 200;
    head.headers = c.upstream;
    EXPECT_EQ(read_upstream_facts(head).content_length, c.length) << c.name;
  }
}

// The title's first space is written %2520 and needs both decodings, the second is %20 and needs
// one, so after decoding both are plain spaces. The plan writes each back as %20 and leaves the
// parentheses alone; a bare space would break the upstream request line.
TEST(RelayPlan, SpacesGoUpstreamEncoded) {
  IncomingRequest request;
  request.method = "GET";
  request.target = "/stream?token=t&url=http%3A%2F%2Fh%2Fmovie%2FThe%2520Matrix%20(1999).mkv";
  const auto decision = plan_request(request, RelayGuard{"t", 41000});
  const auto* plan = std::get_if<RelayPlan>(&decision);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(plan->url, "http://h/movie/The%20Matrix%20(1999).mkv");
}

// The empty referer parameter adds no field, so the expected list ends with the user agent. The
// token stands last here and first in other cases, as its place in the query does not matter.
TEST(RelayPlan, RelayPlanCarriesRangeHeadAndOrigin) {
  IncomingRequest request;
  request.method = "HEAD";
  request.target = "/stream?url=http%3A%2F%2Fh%2Fmovie%2Fu%2Fp%2F1.mp4&userAgent=VLC%2F3.0&referer=&token=t";
  request.range = "bytes=1000-";
  request.origin = "app://localhost";
  const auto decision = plan_request(request, RelayGuard{"t", 1});
  // std::get throws if a plain answer came back, which fails the test at this point.
  const auto& plan = std::get<RelayPlan>(decision);
  EXPECT_EQ(plan.url, "http://h/movie/u/p/1.mp4");
  EXPECT_TRUE(plan.head_only);
  EXPECT_TRUE(plan.request_class.file);
  EXPECT_EQ(plan.origin, "app://localhost");
  EXPECT_EQ(plan.upstream_headers,
            (net::Headers{
                {"Accept", "*/*"}, {"Connection", "keep-alive"}, {"Range", "bytes=1000-"}, {"User-Agent", "VLC/3.0"}}));
}

// Letters, digits and "-._~" pass unchanged, and the other bytes tried here become %XX one by one,
// so the two UTF-8 bytes of an accented letter give two escapes. A '+' has to become %2B, because
// the parser reads a bare '+' as a space.
TEST(ProxyUrl, EncodesByteWiseAndCarriesTheToken) {
  EXPECT_EQ(proxy_url(50123, "tok", "http://h/live/u/p/7.ts"),
            "http://127.0.0.1:50123/stream?url=http%3A%2F%2Fh%2Flive%2Fu%2Fp%2F7.ts&token=tok");
  EXPECT_EQ(percent_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(percent_encode("a b+\xC3\xA9/?&="), "a%20b%2B%C3%A9%2F%3F%26%3D");

  // What get_proxy_url builds, the relay reads back unchanged.
  const std::string original = "http://h/p?a=1&b=%41 +\xC3\xA9";
  // The sample holds '&', '=', '+', a space and a literal "%41", each of which would be read
  // differently if it went into the query bare.
  const std::string built = proxy_url(1, "tok", original);
  // parse_query() takes the query alone, so everything up to and including the '?' is cut off.
  const auto params = parse_query(built.substr(built.find('?') + 1));
  EXPECT_EQ(params.at("url"), original);
  EXPECT_EQ(params.at("token"), "tok");

  // A channel's headers ride along inside the same address.
  const std::string agent = "Mozilla/5.0 (X11; Linux) a&b=c";
  const std::string with = proxy_url(1, "tok", original, {agent, "https://r.example/?x=1"});
  const auto read_back = parse_query(with.substr(with.find('?') + 1));
  EXPECT_EQ(read_back.at("url"), original);
  EXPECT_EQ(read_back.at("userAgent"), agent);
  EXPECT_EQ(read_back.at("referer"), "https://r.example/?x=1");
  EXPECT_TRUE(with.ends_with("&token=tok"));
  // An empty user agent and a missing referer leave no parameter behind.
  EXPECT_EQ(proxy_url(1, "tok", "x", {"", std::nullopt}), "http://127.0.0.1:1/stream?url=x&token=tok");
}

// Until a port is published both commands return an error instead of an address. Keeping the first
// port means that addresses already handed out go on naming the same port.
TEST(ProxyUrl, CommandsBeforeAndAfterBinding) {
  ProxyEndpoint endpoint("tok");
  EXPECT_EQ(get_proxy_url(endpoint, "http://h/x").error(), "Proxy server not started");
  EXPECT_EQ(get_proxy_port(endpoint).error(), "Proxy not started");
  endpoint.publish_port(50123);
  endpoint.publish_port(50124);  // the first port stays
  EXPECT_EQ(get_proxy_port(endpoint).value(), 50123);
  // The token belongs to the endpoint and is not drawn per call, so the same URL gives the same
  // address twice.
  EXPECT_EQ(get_proxy_url(endpoint, "http://h/x").value(), get_proxy_url(endpoint, "http://h/x").value());
  EXPECT_EQ(get_proxy_url(endpoint, "abc-1.2_3~").value(), "http://127.0.0.1:50123/stream?url=abc-1.2_3~&token=tok");
  // The channel's values are checked already when the address is built, with the same message that
  // plan_request() gives for them.
  EXPECT_EQ(get_proxy_url(endpoint, "x", {"VLC\r\nX: 1", std::nullopt}).error(),
            "Invalid user agent: control characters are not allowed");
}

// Hex digits need no escaping in a query, so the token can be added as it is. 32 of them hold 128
// bits, which makes two equal random tokens practically impossible.
TEST(ProxyUrl, TokensAreRandomAndLong) {
  const std::string a = random_token();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, random_token());
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
}  // namespace kestro::proxy
