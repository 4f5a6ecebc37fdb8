/*
 * Takes URL text apart for the proxy. parse_authority splits out scheme, host and port and rejects
 * malformed input as a whole; request_origin builds on its result. mask_url_password works
 * separately and needs no valid URL: it edits a copy, replacing the password segment of certain
 * stream paths and the value of "password" query parameters with "***". No state is kept between
 * calls.
 */
#include "core/proxy/url_text.h"

#include <array>
#include <charconv>

#include "core/common/text.h"

namespace kestro::proxy {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A byte a user part, host or port can hold: unreserved, sub-delims, '%',
// ':', '@', brackets, and bytes of non-ASCII (international) names. A space,
// a control character or any of "<>\^`{|} cannot be in an authority.
bool authority_byte(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 0x80) return true;
  if (is_alpha(c) || is_digit(c)) return true;
  return std::string_view("-._~!$&'()*+,;=%:@[]").find(c) != std::string_view::npos;
}

}  // namespace

std::optional<UrlAuthority> parse_authority(std::string_view url) {
  const auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return std::nullopt;
  for (char c : url.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  std::string_view rest = url.substr(colon + 3);
  // Without a delimiter find_first_of returns npos, and substr then takes the whole rest.
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  for (char c : authority) {
    if (!authority_byte(c)) return std::nullopt;
  }
  // The last '@' ends the user part, so "user:pw@host:8080" leaves "host:8080" and the ':' before
  // the password is not taken for the port separator.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }

  std::string_view host = authority;
  std::string_view port_text;
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    // The brackets stay part of the host: "[::1]:80" gives "[::1]" and 80, where a split at the
    // first colon would cut the address.
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port_text = after.substr(1);
    }
  } else if (const auto sep = authority.find(':'); sep != std::string_view::npos) {
    host = authority.substr(0, sep);
    port_text = authority.substr(sep + 1);
  }
  if (host.empty()) return std::nullopt;

  UrlAuthority parts{ascii_lowercase(url.substr(0, colon)), ascii_lowercase(host), std::nullopt};
  if (!port_text.empty()) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
    // from_chars stops at the first non-digit, so "80x" is caught by end and "70000" by the range
    // check. A bare "host:" has empty port text and counts as having no port.
    if (ec != std::errc() || end != port_text.data() + port_text.size() || value > 65535) {
      return std::nullopt;
    }
    parts.port = static_cast<std::uint16_t>(value);
  }
  return parts;
}

std::string request_origin(std::string_view url) {
  const auto parts = parse_authority(url);
  if (!parts) return {};
  return parts->scheme + "://" + parts->host;
}

std::string mask_url_password(std::string_view url) {
  const auto query_at = url.find('?');
  std::string path(url.substr(0, query_at));
  std::string query(query_at == std::string_view::npos ? std::string_view{} : url.substr(query_at));

  static constexpr std::array<std::string_view, 4> kMarkers{"/live/", "/movie/", "/series/", "/timeshift/"};
  std::size_t best = std::string::npos;
  std::size_t marker_size = 0;
  for (auto marker : kMarkers) {
    const auto at = path.find(marker);
    if (at != std::string::npos && at < best) {
      best = at;
      marker_size = marker.size();
    }
  }
  if (best != std::string::npos) {
    const auto user_end = path.find('/', best + marker_size);
    if (user_end != std::string::npos) {
      const auto secret_start = user_end + 1;
      auto secret_end = path.find('/', secret_start);
      if (secret_end == std::string::npos) secret_end = path.size();
      path.replace(secret_start, secret_end - secret_start, "***");
    }
  }

  // Query parameters named exactly "password"; '#' ends the query.
  std::size_t pos = 1;
  while (pos < query.size() && query[pos] != '#') {
    auto end = query.find_first_of("&#", pos);
    if (end == std::string::npos) end = query.size();
    std::string_view pair(query.data() + pos, end - pos);
    if (pair.substr(0, pair.find('=')) == "password" && pair.find('=') != std::string_view::npos) {
      const auto value_start = pos + pair.find('=') + 1;
      // end has to move with the replacement: in "?password=secret&x=1" the '&' is at 16 before
      // and at 13 after. pair points into query, so it must not be used past this call.
      query.replace(value_start, end - value_start, "***");
      end = value_start + 3;
    }
    if (end >= query.size() || query[end] == '#') break;
    pos = end + 1;
  }
  return path + query;
}

}  // namespace kestro::proxy
