/*
 * Decides what the relay does with a request, without any network work of its own. plan_request
 * checks path, method, token, target address and channel headers in that order, and returns either
 * a finished answer or a plan for the upstream request. After upstream has replied,
 * read_upstream_facts picks the header values worth passing on and relay_response_headers builds
 * the reply's headers from them. leads_to_relay applies the rule against relaying to itself to a
 * socket address, where plan_request can judge only the text of the URL. Nothing here keeps state
 * between calls.
 */
#include "core/proxy/relay_rules.h"

#include <arpa/inet.h>

#include <array>
#include <charconv>

#include "core/common/text.h"
#include "core/common/utf8.h"
#include "core/proxy/channel_headers.h"
#include "core/proxy/url_text.h"

namespace kestro::proxy {
namespace {

constexpr std::string_view kAllowedMethods = "GET, HEAD, OPTIONS";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX → byte; every other character (a stray '%' included) unchanged.
std::string decode_percent(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Needs two valid digits after the percent sign: "%41" gives 4 * 16 + 1 = 65, "A", while "%4"
    // and "%zz" are copied as they stand.
    if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      // Skips the two digits; the loop skips the percent sign. Output is not scanned again, so
      // "%2541" becomes "%41" and not "A".
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }
bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Treats a value with control or non-ASCII bytes as absent, so it is never copied into the relay's
// own reply.
std::optional<std::string> visible(const std::optional<std::string>& value) {
  if (!value || !is_visible_ascii(*value)) return std::nullopt;
  return value;
}

// The origin is echoed into a response header, so one that could break the header line counts as
// missing.
std::optional<std::string_view> usable_origin(std::optional<std::string_view> origin) {
  if (!origin || origin->empty() || !is_visible_ascii(*origin)) return std::nullopt;
  return origin;
}

// Adds nothing without a usable origin, unlike relay_response_headers, which then answers "*".
void add_allow_origin(net::Headers& headers, std::optional<std::string_view> origin) {
  if (auto o = usable_origin(origin)) headers.emplace_back("Access-Control-Allow-Origin", std::string(*o));
}

// Builds the short refusals. They name the caller's origin so that the page can read the reason.
PlainAnswer answer(unsigned status, std::string body, std::optional<std::string_view> origin) {
  PlainAnswer a{status, std::move(body), {}};
  add_allow_origin(a.headers, origin);
  return a;
}

// Methods must match exactly, header names in any case. Empty list entries are skipped, and one
// unknown name refuses the whole preflight: "Range, X-Test" fails on "x-test".
bool preflight_allowed(std::string_view method, std::optional<std::string_view> requested_headers) {
  if (method != "GET" && method != "HEAD" && method != "OPTIONS") return false;
  if (!requested_headers) return true;
  std::string_view list = *requested_headers;
  while (!list.empty()) {
    const auto comma = list.find(',');
    const std::string name = ascii_lowercase(trim_blanks(list.substr(0, comma)));
    if (!name.empty() && name != "content-type" && name != "range" && name != "accept") return false;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return true;
}

// Judges the written host only. A name that resolves to the local machine passes here and is a
// case for leads_to_relay.
bool is_loopback_host(std::string_view host) {
  return host == "localhost" || host == "localhost." || host == "[::1]" || host == "0.0.0.0" ||
         host.starts_with("127.");
}

}  // namespace

// Splits at "&" and the first "=" before decoding, so an encoded "%26" stays inside its value. A
// repeated name keeps its last value: "a=1%262&a=3" first stores "1&2", then "3". A name without
// "=" maps to an empty value.
QueryMap parse_query(std::string_view query) {
  QueryMap map;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    if (!pair.empty()) {
      const auto eq = pair.find('=');
      std::string name = utf8_lossy(decode_percent(pair.substr(0, eq), true));
      std::string value =
          eq == std::string_view::npos ? std::string() : utf8_lossy(decode_percent(pair.substr(eq + 1), true));
      map.insert_or_assign(std::move(name), std::move(value));
    }
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return map;
}

std::string decode_url_again(std::string_view value) {
  if (value.find('%') == std::string_view::npos) return std::string(value);
  std::string decoded = decode_percent(value, false);
  if (!is_valid_utf8(decoded)) return {};
  return decoded;
}

// Both flags can be set: "/movie/a.jpg" is a file and an image, and relay_response_headers then
// lets the image rule win.
RequestClass classify(std::string_view url) {
  RequestClass c;
  c.file = contains(url, "/movie/") || contains(url, "/series/") || ends_with(url, ".mp4") || ends_with(url, ".mkv") ||
           ends_with(url, ".avi") || ends_with(url, ".webm");
  c.image = ends_with(url, ".jpg") || ends_with(url, ".jpeg") || ends_with(url, ".png") || ends_with(url, ".webp") ||
            ends_with(url, ".gif");
  return c;
}

std::string_view guess_content_type(std::string_view url) {
  const std::string u = ascii_lowercase(url);
  struct Rule {
    bool suffix;  // ends with, else contains
    std::string_view text;
    std::string_view type;
  };
  // The first match wins, so the order matters: "/live/a.m3u8" is a playlist because the suffix
  // rule precedes "/live/". The array size must equal the number of rows, since a spare slot would
  // have an empty text that is found in every address and would return an empty type.
  static constexpr std::array<Rule, 14> kRules{{
      {true, ".mp4", "video/mp4"},
      {true, ".mkv", "video/x-matroska"},
      {true, ".avi", "video/x-msvideo"},
      {true, ".webm", "video/webm"},
      {true, ".m3u8", "application/vnd.apple.mpegurl"},
      {true, ".ts", "video/mp2t"},
      {false, "/live/", "video/mp2t"},
      {false, "/movie/", "video/mp4"},
      {false, "/series/", "video/mp4"},
      {true, ".jpg", "image/jpeg"},
      {true, ".jpeg", "image/jpeg"},
      {true, ".png", "image/png"},
      {true, ".webp", "image/webp"},
      {true, ".gif", "image/gif"},
  }};
  for (const auto& rule : kRules) {
    if (rule.suffix ? ends_with(u, rule.text) : contains(u, rule.text)) return rule.type;
  }
  return "application/octet-stream";
}

// Leaves out line breaks and DEL, so a value that passes cannot start another header line. An
// empty value passes too; callers that mind test for it.
bool is_visible_ascii(std::string_view value) {
  for (unsigned char c : value) {
    if (!((c >= 0x20 && c < 0x7F) || c == '\t')) return false;
  }
  return true;
}

net::Headers upstream_request_headers(std::optional<std::string_view> range, const net::Headers& channel) {
  net::Headers headers{{"Accept", "*/*"}, {"Connection", "keep-alive"}};
  // An unusable range is dropped without an error, and the request then asks for the whole
  // resource.
  if (range && is_visible_ascii(*range)) headers.emplace_back("Range", std::string(*range));
  // Copied unchecked: the caller must pass fields that channel_header_fields has accepted.
  headers.insert(headers.end(), channel.begin(), channel.end());
  return headers;
}

UpstreamFacts read_upstream_facts(const net::ResponseHead& head) {
  // Content-Length is taken over first and then withdrawn in each case where it would not describe
  // the relayed bytes. Without it, relay_response_headers sends no length at all.
  UpstreamFacts facts;
  facts.content_type = visible(head.header("Content-Type"));
  facts.content_length = visible(head.header("Content-Length"));
  facts.content_range = visible(head.header("Content-Range"));
  facts.accept_ranges = visible(head.header("Accept-Ranges"));
  // The length frames the relayed body, so only a plain number is passed on.
  if (facts.content_length && !length_value(*facts.content_length)) facts.content_length.reset();
  // The client hands over a decoded body when the upstream compressed it;
  // the upstream's length then describes other bytes.
  if (auto encoding = head.header("Content-Encoding")) {
    const std::string e = ascii_lowercase(trim_blanks(*encoding));
    // "identity" means the body was not coded, so the length still holds.
    if (!e.empty() && e != "identity") facts.content_length.reset();
  }
  // A transfer-coded body is framed by its chunks, whatever length is also
  // announced; two different lengths frame nothing.
  std::optional<std::string_view> length_seen;
  // Walks all fields because repeats matter: 100 twice keeps the length, 100 and 200 drop it.
  // Values are compared as text.
  for (const auto& [name, value] : head.headers) {
    if (ascii_lowercase(name) == "transfer-encoding") facts.content_length.reset();
    if (ascii_lowercase(name) != "content-length") continue;
    if (length_seen && *length_seen != value) facts.content_length.reset();
    length_seen = value;
  }
  return facts;
}

net::Headers relay_response_headers(const UpstreamFacts& facts, std::string_view url, RequestClass request_class,
                                    std::optional<std::string_view> origin) {
  net::Headers h;
  // The generic binary type says no more than a missing one, so both are replaced by a guess from
  // the address; a more specific upstream type is kept as it is.
  const bool guess =
      !facts.content_type || facts.content_type->empty() || *facts.content_type == "application/octet-stream";
  h.emplace_back("Content-Type", guess ? std::string(guess_content_type(url)) : *facts.content_type);
  h.emplace_back("Accept-Ranges", facts.accept_ranges.value_or("bytes"));
  const auto echoed = usable_origin(origin);
  h.emplace_back("Access-Control-Allow-Origin", echoed ? std::string(*echoed) : "*");
  h.emplace_back("Access-Control-Allow-Methods", std::string(kAllowedMethods));
  h.emplace_back("Access-Control-Allow-Headers", "*");
  // Scripts of another origin can read Content-Range and Accept-Ranges only when they are named
  // here.
  h.emplace_back("Access-Control-Expose-Headers", "Content-Length, Content-Range, Accept-Ranges");
  if (facts.content_length) h.emplace_back("Content-Length", *facts.content_length);
  if (facts.content_range) h.emplace_back("Content-Range", *facts.content_range);
  // Images may be cached for 2592000 / 86400 = 30 days. Films and series get no rule, and whatever
  // remains, such as live streams and playlists, must not be stored.
  if (request_class.image) {
    h.emplace_back("Cache-Control", "public, max-age=2592000, immutable");
  } else if (!request_class.file) {
    h.emplace_back("Cache-Control", "no-cache, no-store");
  }
  return h;
}

Decision plan_request(const IncomingRequest& request, const RelayGuard& guard) {
  const auto question = request.target.find('?');
  // Without a question mark `question` is npos and the whole target is the path.
  const std::string_view path = request.target.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view{} : request.target.substr(question + 1);
  const auto origin = request.origin;

  if (path != "/stream") return answer(404, "Not found", origin);
  const std::string_view method = request.method;
  if (method != "GET" && method != "HEAD" && method != "OPTIONS") {
    PlainAnswer a = answer(405, "Method not allowed", origin);
    a.headers.emplace_back("Allow", std::string(kAllowedMethods));
    return a;
  }

  const QueryMap params = parse_query(query);
  const auto token = params.find("token");
  // Comes before the address is looked at, so a caller without the token learns nothing about it.
  // An empty guard token refuses every request.
  if (guard.token.empty() || token == params.end() || !same_token(token->second, guard.token)) {
    return answer(403, "Forbidden", origin);
  }

  // Preflights need the token as well; it is part of the URL, which the browser repeats in its
  // OPTIONS request.
  if (method == "OPTIONS") {
    if (request.access_control_request_method &&
        !preflight_allowed(*request.access_control_request_method, request.access_control_request_headers)) {
      // Sent without any allow headers, which makes the browser block the request that was to
      // follow.
      return PlainAnswer{403, {}, {}};
    }
    PlainAnswer a{204, {}, {}};
    const auto echoed = usable_origin(origin);
    a.headers.emplace_back("Access-Control-Allow-Origin", echoed ? std::string(*echoed) : "*");
    a.headers.emplace_back("Access-Control-Allow-Methods", std::string(kAllowedMethods));
    a.headers.emplace_back("Access-Control-Allow-Headers", "Content-Type, Range, Accept");
    a.headers.emplace_back("Allow", std::string(kAllowedMethods));
    return a;
  }

  const auto url_param = params.find("url");
  if (url_param == params.end()) return answer(400, "Missing url parameter", origin);
  std::string url = decode_url_again(url_param->second);

  // Covers both an empty parameter and one that decode_url_again could not decode.
  if (url.empty()) return answer(502, upstream_error_body("empty or undecodable URL"), origin);
  // Spaces and the like go upstream encoded, as a browser sends them.
  auto encoded = encode_request_address(url);
  if (!encoded) return answer(400, "Invalid url parameter: control characters", origin);
  url = std::move(*encoded);
  // Only http and https: no local files, no other protocols.
  const std::string scheme = ascii_lowercase(url.substr(0, url.find(':')));
  // The text before the first colon must look like a scheme. "localhost:8080/a" reads as scheme
  // "localhost" and is refused as unsupported, while in "//h:80/a" the slashes rule a scheme out
  // and the URL is malformed.
  const bool has_scheme = url.find(':') != std::string::npos && !scheme.empty() &&
                          scheme.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789+-.") == std::string::npos;
  if (has_scheme && scheme != "http" && scheme != "https") {
    return answer(502, upstream_error_body("unsupported URL scheme"), origin);
  }
  const auto authority = parse_authority(url);
  // The scheme found here and the one parse_authority found must agree, so that the check above
  // holds for the address really used.
  if (!has_scheme || !authority || authority->scheme != scheme) {
    return answer(502, upstream_error_body("malformed URL"), origin);
  }
  // The default port is filled in so that an address without one can be compared with the relay's
  // port too.
  const std::uint16_t port = authority->port.value_or(authority->scheme == "https" ? 443 : 80);
  // Relaying to itself would make each request start another one. Other local ports stay
  // reachable.
  if (is_loopback_host(authority->host) && port == guard.own_port) {
    return answer(400, "Invalid url parameter: the relay's own address", origin);
  }

  // The channel's own headers, as get_proxy_url put them into the address.
  ChannelHeaders channel;
  // Used as parse_query decoded them; only the address gets a second decoding.
  if (auto it = params.find("userAgent"); it != params.end()) channel.user_agent = it->second;
  if (auto it = params.find("referer"); it != params.end()) channel.referer = it->second;
  // Checked again although get_proxy_url did so, because the values arrive as plain request text
  // here.
  auto channel_fields = channel_header_fields(channel);
  if (!channel_fields) return answer(400, channel_fields.error(), origin);

  RelayPlan plan;
  plan.request_class = classify(url);
  plan.upstream_headers = upstream_request_headers(request.range, channel_fields.value());
  plan.head_only = method == "HEAD";
  if (auto o = usable_origin(origin)) plan.origin = std::string(*o);
  // Moved last, since classify still has to read the address.
  plan.url = std::move(url);
  return plan;
}

// Accepts digits only, with no sign, blanks or trailing text: "12a" stops before the end and
// fails, and 99999999999999999999 fails because it exceeds 64 bits.
std::optional<std::uint64_t> length_value(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Takes a resolved address, so it also recognises a host name that points back to this machine.
// The memory behind `address` must be as large as its family's structure, because it is read as
// that structure.
bool leads_to_relay(const sockaddr& address, std::uint16_t own_port) {
  if (address.sa_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    const std::uint32_t host = ntohl(v4.sin_addr.s_addr);
    // 127.0.0.0/8 and 0.0.0.0 (which reaches the local machine) on the relay's port.
    return ntohs(v4.sin_port) == own_port && ((host >> 24) == 127 || host == 0);
  }
  if (address.sa_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    if (ntohs(v6.sin6_port) != own_port) return false;
    const in6_addr& a = v6.sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&a) || IN6_IS_ADDR_UNSPECIFIED(&a)) return true;
    // ::ffff:127.x.y.z and ::ffff:0.0.0.0
    if (IN6_IS_ADDR_V4MAPPED(&a))
      return a.s6_addr[12] == 127 || (a.s6_addr[12] | a.s6_addr[13] | a.s6_addr[14] | a.s6_addr[15]) == 0;
  }
  return false;
}

std::string upstream_error_body(std::string_view reason) { return "Upstream error: " + std::string(reason); }

// Compares all bytes instead of stopping at the first difference, so the time taken does not show
// how many leading characters were right.
bool same_token(std::string_view given, std::string_view expected) {
  if (expected.empty() || given.size() != expected.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    // A differing pair sets at least one bit ('a' ^ 'b' is 3), and later equal pairs cannot clear
    // it.
    diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return diff == 0;
}

}  // namespace kestro::proxy
