#include "core/net/m3u_parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "core/net/byte_scan.h"
#include "core/net/json_text.h"
#include "core/net/text_codec.h"

namespace kestro::net {
namespace {

// Pieces small enough to stay in the cache from the read to the parse.
constexpr std::size_t kPiece = 256 << 10;
// The most room made for a file ahead (more grows as it comes).
constexpr std::uint64_t kMostReserved = std::uint64_t{1} << 32;

// Unicode white space (the White_Space property) at the start / end of a
// UTF-8 text: its length in bytes, or 0.
inline std::size_t space_at_start(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  if (n == 0) return 0;
  const unsigned char c = p[0];
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c < 0xC2) return 0;
  if (c == 0xC2) return (n >= 2 && (p[1] == 0x85 || p[1] == 0xA0)) ? 2 : 0;
  if (n < 3) return 0;
  if (c == 0xE1) return (p[1] == 0x9A && p[2] == 0x80) ? 3 : 0;  // U+1680
  if (c == 0xE2) {
    if (p[1] == 0x80 && ((p[2] >= 0x80 && p[2] <= 0x8A) || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF)) return 3;
    if (p[1] == 0x81 && p[2] == 0x9F) return 3;  // U+205F
    return 0;
  }
  if (c == 0xE3) return (p[1] == 0x80 && p[2] == 0x80) ? 3 : 0;  // U+3000
  return 0;
}

inline std::size_t space_at_end(std::string_view s) {
  const std::size_t n = s.size();
  if (n == 0) return 0;
  const auto last = static_cast<unsigned char>(s[n - 1]);
  if (last == ' ' || (last >= 0x09 && last <= 0x0D)) return 1;
  if (last < 0x80) return 0;
  if (n >= 2 && space_at_start(s.substr(n - 2)) == 2) return 2;
  if (n >= 3 && space_at_start(s.substr(n - 3)) == 3) return 3;
  return 0;
}

inline std::string_view trim(std::string_view s) {
  for (std::size_t k; (k = space_at_start(s)) != 0;) s.remove_prefix(k);
  for (std::size_t k; (k = space_at_end(s)) != 0;) s.remove_suffix(k);
  return s;
}

// Whether `text` begins with `lower` (lower case) in any letter case.
inline bool begins_folded(std::string_view text, std::string_view lower) {
  if (text.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != lower[i]) return false;
  }
  return true;
}

// "#EXTINF:" in any letter case, also written "#EXTINF :".
inline bool starts_entry(std::string_view text) {
  if (text.size() < 8) return false;
  std::uint64_t head;
  std::memcpy(&head, text.data(), 8);
  std::uint64_t upper;
  std::memcpy(&upper, "#EXTINF:", 8);
  if (head == upper) return true;  // nearly every entry
  return text[0] == '#' && (begins_folded(text, "#extinf:") || begins_folded(text, "#extinf :"));
}

// The attributes read from an #EXTINF line; those that are a channel's
// fields have their M3uField's number.
enum Attribute : int {
  kTvgId,
  kTvgLogo,
  kGroupTitle,
  kTvgName = 4,  // M3uField::kTvgName
  kUserAgent,
  kCatchupDays,
  kTvgRec,
  kTimeshift,
  kAttributes
};

// Whether the `lower` name (lower case) ends just before `end`, in any
// letter case.
inline bool name_before(const char* base, std::size_t end, std::string_view lower) {
  return end >= lower.size() && begins_folded(std::string_view(base + end - lower.size(), lower.size()), lower);
}

inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Which attribute marker (name=", the name in any letter case, blanks
// allowed around the '='), if any, ends at the quote at `quote`: an
// Attribute, or -1.
inline int marker_ending_at(const char* base, std::size_t quote) {
  std::size_t end = quote;
  while (end > 0 && is_blank(base[end - 1])) --end;
  if (end < 2 || base[end - 1] != '=') return -1;
  --end;
  while (end > 0 && is_blank(base[end - 1])) --end;
  if (end == 0) return -1;
  const std::size_t quote_at = end;  // where the name ends
  switch (base[end - 1] | 0x20) {
    case 'd':
      return name_before(base, quote_at, "tvg-id") ? kTvgId : -1;
    case 'o':
      return name_before(base, quote_at, "tvg-logo") ? kTvgLogo : -1;
    case 'e':
      if (name_before(base, quote_at, "group-title")) return kGroupTitle;
      return name_before(base, quote_at, "tvg-name") ? kTvgName : -1;
    case 't':
      if (name_before(base, quote_at, "user-agent")) return kUserAgent;
      return name_before(base, quote_at, "timeshift") ? kTimeshift : -1;
    case 's':
      return name_before(base, quote_at, "catchup-days") ? kCatchupDays : -1;
    case 'c':
      return name_before(base, quote_at, "tvg-rec") ? kTvgRec : -1;
    default:
      return -1;
  }
}

// Days of catch-up written as a whole number ("3", " 7 "); 0 otherwise.
std::uint16_t catchup_days(std::string_view text) {
  text = trim(text);
  unsigned days = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
  if (error != std::errc{} || end != text.data() + text.size()) return 0;
  return static_cast<std::uint16_t>(std::min(days, 0xFFFFu));
}

inline std::uint64_t load8(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline std::uint32_t load4(const char* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A quick hash of a short text: its length and its first and last bytes
// (eight of each where it has them), mixed. Fixed-size loads only: a
// variable-size copy into a word stalls the load that follows it.
inline std::size_t group_hash(std::string_view s) {
  const char* p = s.data();
  const std::size_t n = s.size();
  std::uint64_t head = 0, tail = 0;
  if (n >= 8) {
    head = load8(p);
    tail = load8(p + n - 8);
  } else if (n >= 4) {
    head = load4(p);
    tail = load4(p + n - 4);
  } else if (n > 0) {
    head = static_cast<unsigned char>(p[0]) | (std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
           (std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16);
  }
  std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ n) * 0xBF58476D1CE4E5B9ull;
  return static_cast<std::size_t>(h ^ (h >> 31));
}

inline bool same_folded(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && begins_folded(text, lower);
}

inline int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes decoded; a value with a malformed escape, or whose bytes are
// not UTF-8 once decoded, is kept as written.
std::string percent_decoded(std::string_view value) {
  if (value.find('%') == std::string_view::npos) return std::string(value);
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out.push_back(value[i]);
      continue;
    }
    if (i + 2 >= value.size() || hex_digit(value[i + 1]) < 0 || hex_digit(value[i + 2]) < 0) {
      return std::string(value);
    }
    out.push_back(static_cast<char>(hex_digit(value[i + 1]) * 16 + hex_digit(value[i + 2])));
    i += 2;
  }
  return is_valid_utf8(out) ? out : std::string(value);
}

// Which header option a name stands for: 0 user agent, 1 referer, -1 other.
inline int header_option(std::string_view name) {
  if (same_folded(name, "user-agent")) return 0;
  return same_folded(name, "referer") || same_folded(name, "referrer") ? 1 : -1;
}

}  // namespace

bool M3uChannel::has(M3uField field) const {
  const int i = static_cast<int>(field);
  return i < kM3uLineFields ? size[i] != kAbsent : field == M3uField::kUrl;
}

std::string_view M3uPlaylist::field(const M3uChannel& channel, M3uField which) const {
  const int i = static_cast<int>(which);
  if (i < kM3uLineFields) {
    if (channel.size[i] == M3uChannel::kAbsent) return {};
    return {source.data() + channel.line + channel.at[i], channel.size[i]};
  }
  if (which == M3uField::kUrl) return {source.data() + channel.url, channel.url_size};
  if (channel.options == M3uChannel::kAbsent) return {};
  const M3uOptions& o = options[channel.options];
  const M3uText& text = which == M3uField::kUserAgent ? o.user_agent
                        : which == M3uField::kReferer ? o.referer
                                                      : o.headers;
  if (text.size == M3uChannel::kAbsent) return {};
  if ((text.at & M3uText::kDecoded) != 0) return {decoded.data() + (text.at & ~M3uText::kDecoded), text.size};
  return {source.data() + text.at, text.size};
}

std::string_view M3uPlaylist::display_name(const M3uChannel& channel) const {
  const std::string_view name = field(channel, M3uField::kName);
  return name.empty() ? field(channel, M3uField::kTvgName) : name;
}

void M3uParser::expect(std::uint64_t file_bytes) {
  const auto bytes = static_cast<std::size_t>(std::min(file_bytes, kMostReserved));
  out_.source.reserve(bytes + 1);
  reserve_records(bytes);
}

void M3uParser::reserve_records(std::size_t bytes) {
  out_.channels.reserve(bytes / 128);  // most entries take a hundred bytes or more
  // Room for header options on one entry in four or so (growing a vector
  // page by page costs more than the room left unused).
  out_.options.reserve(bytes / 512);
  out_.decoded.reserve(bytes / 64);
}

void M3uParser::feed(std::string_view bytes) {
  const std::size_t used = out_.source.size();
  out_.source.reserve(used + bytes.size());
  if (!bytes.empty()) std::memcpy(out_.source.data() + used, bytes.data(), bytes.size());
  out_.source.set_size(used + bytes.size());
  added(bytes.size());
}

bool M3uParser::map_file(int fd, std::uint64_t file_bytes) {
  if (out_.source.size() != 0 || file_bytes == 0 || file_bytes > kMostReserved) return false;
  const auto bytes = static_cast<std::size_t>(file_bytes);
  // Whatever is appended meanwhile is read after it.
  if (::lseek(fd, static_cast<off_t>(bytes), SEEK_SET) < 0) return false;
  if (!out_.source.map_file(fd, bytes)) {
    ::lseek(fd, 0, SEEK_SET);
    return false;
  }
  reserve_records(bytes);
  for (std::size_t used = 0; used < bytes;) {
    const std::size_t piece = std::min(kPiece, bytes - used);
    used += piece;
    out_.source.set_size(used);
    added(piece);
  }
  return true;
}

void M3uParser::read_all(int fd) {
  while (true) {
    const std::size_t used = out_.source.size();
    if (out_.source.capacity() == used) {
      // Full (a mapped file is): grow only when more bytes come.
      char probe[4096];
      const ssize_t got = ::read(fd, probe, sizeof probe);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      feed(std::string_view(probe, static_cast<std::size_t>(got)));
      continue;
    }
    const std::size_t room = std::min(kPiece, out_.source.capacity() - used);
    const ssize_t got = ::read(fd, out_.source.data() + used, room);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    out_.source.set_size(used + static_cast<std::size_t>(got));
    added(static_cast<std::size_t>(got));
  }
}

void M3uParser::added(std::size_t bytes) {
  if (bytes == 0) return;
  const char* base = out_.source.data();
  const std::size_t size = out_.source.size();
  const void* last = memrchr(base + size - bytes, '\n', bytes);
  if (last == nullptr) return;  // the line goes on
  const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(last) - base) + 1;
  feed_lines(parsed_, end);
  parsed_ = end;
}

M3uPlaylist M3uParser::finish() {
  if (parsed_ < out_.source.size()) feed_lines(parsed_, out_.source.size());
  parsed_ = out_.source.size();
  flush_group();
  pending_ = false;
  return std::move(out_);
}

void M3uParser::feed_lines(std::size_t begin, std::size_t end) {
  // One check for the whole block; only a block with bad bytes is checked
  // line by line, so that just the bad lines are skipped.
  const char* base = out_.source.data();
  const bool all_valid = is_valid_utf8(std::string_view(base + begin, end - begin));
  // The line feeds are found a window at a time, in one pass over it.
  constexpr std::size_t kWindow = 16 << 10;
  if (line_feeds_.size() < std::min(kWindow, end - begin)) line_feeds_.resize(std::min(kWindow, end - begin));
  const std::size_t room = out_.source.capacity();
  std::size_t line_start = begin;
  for (std::size_t window = begin; window < end; window += kWindow) {
    const std::size_t size = std::min(kWindow, end - window);
    const std::size_t feeds = find_line_feeds(std::string_view(base + window, size), line_feeds_.data());
    for (std::size_t k = 0; k < feeds; ++k) {
      const std::size_t feed = window + line_feeds_[k];
      line(std::string_view(base + line_start, feed - line_start), all_valid);
      line_start = feed + 1;
      // The next piece is fetched into the cache while this one is parsed,
      // so its UTF-8 check does not wait on memory.
      if (feed + kPiece < room) __builtin_prefetch(base + feed + kPiece);
    }
  }
  if (line_start < end) line(std::string_view(base + line_start, end - line_start), all_valid);
}

void M3uParser::line(std::string_view raw, bool valid) {
  if (!valid && !is_valid_utf8(raw)) return;
  const std::string_view text = trim(raw);  // drops a CR before the line feed too
  // Empty lines are skipped; so is a line too long for a channel's sizes.
  if (text.empty() || text.size() >= M3uChannel::kAbsent) return;
  if (starts_entry(text)) {
    entry(text);
  } else if (text[0] != '#') {
    url_line(text);
  } else if (text.size() > 11 && (text[4] | 0x20) == 'v') {  // a cheap first look: #EXTVLCOPT
    player_option(text);
  } else if (text.size() > 8 && (text[4] | 0x20) == 'g') {  // #EXTGRP
    group_line(text);
  }
}

void M3uParser::entry(std::string_view text) {
  // An entry still pending never got its address: this one takes its place.
  entry_ = M3uChannel{};
  entry_.id = static_cast<std::uint32_t>(++counter_);
  entry_.line = in_source(text).at;
  attribute_user_agent_ = entry_group_ = M3uText{};

  // Each marker is name="; its first occurrence decides, and its value runs
  // to the next quote. Every marker ends at a quote preceded by '=', so one
  // walk over the quotes of the line finds them all. The first comma
  // outside quotes, where the name begins, comes from the same blocks'
  // masks: a comma is outside when an even number of quotes precede it.
  std::uint32_t value_at[kAttributes] = {};
  std::uint32_t value_size[kAttributes];
  std::fill(std::begin(value_size), std::end(value_size), M3uChannel::kAbsent);
  bool decided[kAttributes] = {};
  decided[3] = true;  // (the name's number: no attribute)
  int undecided = kAttributes - 1;
  int open = -1;  // the attribute whose value the next quote closes
  std::size_t value_start = 0;
  std::uint64_t inside = 0;  // all ones when the blocks so far leave a quote open
  std::size_t name_comma = std::string_view::npos;
  const char* base = text.data();
  const std::size_t n = text.size();
  const char* source_end = out_.source.data() + out_.source.size();
  for (std::size_t at = 0; at < n; at += 64) {
    QuoteCommaMasks found;
    if (n - at >= 64 || source_end - (base + at) >= 64) {
      // A whole block can be read (past the line, within the source).
      found = quotes_and_commas(base + at);
      if (n - at < 64) {
        const std::uint64_t within = (std::uint64_t{1} << (n - at)) - 1;
        found.quotes &= within;
        found.commas &= within;
      }
    } else {
      char last[64] = {};
      std::memcpy(last, base + at, n - at);
      found = quotes_and_commas(last);
    }
    const std::uint64_t quoted = prefix_xor(found.quotes) ^ inside;
    if (name_comma == std::string_view::npos) {
      if (const std::uint64_t outside = found.commas & ~quoted; outside != 0)
        name_comma = at + static_cast<std::size_t>(__builtin_ctzll(outside));
    }
    for (std::uint64_t quotes = found.quotes; quotes != 0 && (undecided > 0 || open >= 0); quotes &= quotes - 1) {
      const std::size_t quote = at + static_cast<std::size_t>(__builtin_ctzll(quotes));
      if (open >= 0) {
        value_at[open] = static_cast<std::uint32_t>(value_start);
        value_size[open] = static_cast<std::uint32_t>(quote - value_start);
        open = -1;
      }
      const int which = marker_ending_at(base, quote);
      if (which >= 0 && !decided[which]) {
        decided[which] = true;
        --undecided;
        open = which;
        value_start = quote + 1;
      }
    }
    inside = (quoted >> 63) != 0 ? ~std::uint64_t{0} : 0;
    if (undecided == 0 && open < 0 && name_comma != std::string_view::npos) break;
  }
  for (const int i : {kTvgId, kTvgLogo, kGroupTitle, kTvgName}) {
    if (value_size[i] == M3uChannel::kAbsent || (i == kGroupTitle && value_size[i] == 0)) continue;
    entry_.at[i] = value_at[i];
    entry_.size[i] = value_size[i];
  }
  if (value_size[kUserAgent] != M3uChannel::kAbsent) {
    const std::string_view agent = trim(text.substr(value_at[kUserAgent], value_size[kUserAgent]));
    if (!agent.empty() && !has_control_byte(agent)) attribute_user_agent_ = in_source(agent);
  }
  for (const int days : {kCatchupDays, kTvgRec, kTimeshift}) {
    if (value_size[days] == M3uChannel::kAbsent || entry_.catchup_days != 0) continue;
    entry_.catchup_days = catchup_days(text.substr(value_at[days], value_size[days]));
  }
  // (Without a name comma every block was walked: `inside` tells whether a
  // quote never closed.)
  const bool quoted = inside != 0;
  if (name_comma == std::string_view::npos && quoted) {
    // A quote that never closes: the last comma is the best guess.
    if (const void* last = memrchr(base, ',', n))
      name_comma = static_cast<std::size_t>(static_cast<const char*>(last) - base);
  }
  const std::string_view name =
      name_comma != std::string_view::npos ? trim(text.substr(name_comma + 1)) : text.substr(n);
  entry_.at[3] = static_cast<std::uint32_t>(name.data() - base);
  entry_.size[3] = static_cast<std::uint32_t>(name.size());
  pending_ = true;
}

void M3uParser::flush_group() {
  if (next_group_.size == M3uChannel::kAbsent) return;
  note_group(std::string_view(out_.source.data() + next_group_.at, next_group_.size), next_group_hash_);
  next_group_ = M3uText{};
}

void M3uParser::note_group(std::string_view group, std::size_t hash) {
  auto& groups = out_.groups;
  if (!groups.empty() && groups[last_group_] == group) return;  // groups mostly come in runs
  std::size_t mask = group_slots_.size() - 1;
  const auto short_hash = static_cast<std::uint32_t>(hash >> 32);
  std::size_t slot = hash & mask;
  for (; group_slots_[slot].index != 0; slot = (slot + 1) & mask) {
    const GroupSlot& seen = group_slots_[slot];
    if (seen.hash == short_hash && groups[seen.index - 1] == group) {
      last_group_ = seen.index - 1;
      return;
    }
  }
  groups.emplace_back(group);
  last_group_ = static_cast<std::uint32_t>(groups.size() - 1);
  group_slots_[slot] = GroupSlot{last_group_ + 1, short_hash};
  if (groups.size() * 2 > group_slots_.size()) {  // keep the table at most half full
    std::vector<GroupSlot> grown(group_slots_.size() * 2);
    mask = grown.size() - 1;
    for (const GroupSlot& moving : group_slots_) {
      if (moving.index == 0) continue;
      std::size_t at = group_hash(groups[moving.index - 1]) & mask;
      while (grown[at].index != 0) at = (at + 1) & mask;
      grown[at] = moving;
    }
    group_slots_.swap(grown);
  }
}

// #EXTVLCOPT:http-user-agent=… and #EXTVLCOPT:http-referrer=… (also spelt
// http-referer). As in media players, the options gathered since the last
// address line go with the next address.
void M3uParser::player_option(std::string_view text) {
  if (!begins_folded(text, "#extvlcopt:")) return;
  text.remove_prefix(11);
  const auto eq = text.find('=');
  if (eq == std::string_view::npos) return;
  const std::string_view name = trim(text.substr(0, eq));
  if (!begins_folded(name, "http-")) return;
  const int which = header_option(name.substr(5));
  std::string_view value = trim(text.substr(eq + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = trim(value.substr(1, value.size() - 2));
  // A header value must not be able to start another header line.
  if (which < 0 || value.empty() || has_control_byte(value)) return;
  (which == 0 ? user_agent_ : referer_) = in_source(value);
}

// #EXTGRP:<group>, between an entry and its address.
void M3uParser::group_line(std::string_view text) {
  if (!pending_ || !begins_folded(text, "#extgrp:")) return;
  const std::string_view group = trim(text.substr(8));
  if (!group.empty()) entry_group_ = in_source(group);
}

bool is_header_option_name(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (name.empty() || !letter(name.front()) || name.back() == '-') return false;
  bool hyphen = false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '-') {
      if (name[i - 1] == '-') return false;
      hyphen = true;
    } else if (!letter(c) && !(c >= '0' && c <= '9')) {
      return false;
    }
  }
  if (hyphen || (name.front() >= 'A' && name.front() <= 'Z')) return true;
  for (const std::string_view known : {"accept", "authorization", "cookie", "origin", "referer", "referrer"}) {
    if (name == known) return true;
  }
  return false;
}

// "Name=value&Name=value" after the '|' of an address line: false, with
// nothing taken, unless every pair reads as a header. A value runs to the
// next '&' and is percent-decoded; a value that is empty or holds a control
// byte (it could start another header line) is left out.
bool M3uParser::read_address_options(std::string_view options) {
  bool any = false;
  for (std::string_view rest = options; !rest.empty();) {
    const std::string_view pair = rest.substr(0, rest.find('&'));
    rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
    if (trim(pair).empty()) continue;
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos || !is_header_option_name(trim(pair.substr(0, eq)))) return false;
    any = true;
  }
  if (!any) return false;
  std::string others;  // the other headers, as "Name\nvalue\n"
  for (std::string_view rest = options; !rest.empty();) {
    const std::string_view pair = rest.substr(0, rest.find('&'));
    rest.remove_prefix(std::min(rest.size(), pair.size() + 1));
    const auto eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = trim(pair.substr(0, eq));
    const std::string_view raw = pair.substr(eq + 1);
    std::string value = percent_decoded(raw);
    const std::string_view kept = trim(value);
    if (kept.empty() || has_control_byte(kept)) continue;
    const int which = header_option(name);
    if (which < 0) {
      others.append(name).append(1, '\n').append(kept).append(1, '\n');
      continue;
    }
    M3uText& option = which == 0 ? user_agent_ : referer_;
    if (value == raw) {  // as written: it stays where it is
      option = in_source(trim(raw));
    } else {
      option = {M3uText::kDecoded | out_.decoded.size(), static_cast<std::uint32_t>(kept.size())};
      out_.decoded.append(kept);
    }
  }
  if (!others.empty()) {
    headers_ = {M3uText::kDecoded | out_.decoded.size(), static_cast<std::uint32_t>(others.size())};
    out_.decoded.append(others);
  }
  return true;
}

void M3uParser::url_line(std::string_view text) {
  if (!pending_) {
    forget_options();
    return;
  }
  std::string_view address = text;
  if (const void* bar = std::memchr(text.data(), '|', text.size())) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(bar) - text.data());
    if (read_address_options(text.substr(at + 1))) {
      address = trim(text.substr(0, at));
      if (address.empty()) {  // options without an address: the entry is dropped
        pending_ = false;
        forget_options();
        return;
      }
    }
  }
  const M3uText url = in_source(address);
  entry_.url = url.at;
  entry_.url_size = url.size;
  if (entry_.size[kGroupTitle] == M3uChannel::kAbsent && entry_group_.size != M3uChannel::kAbsent) {
    entry_.at[kGroupTitle] = static_cast<std::uint32_t>(entry_group_.at - entry_.line);
    entry_.size[kGroupTitle] = entry_group_.size;
  }
  if (entry_.size[kGroupTitle] != M3uChannel::kAbsent) {
    // The group is looked up while the next entry is read: its slot is
    // fetched into the cache meanwhile.
    flush_group();
    next_group_ = {entry_.line + entry_.at[kGroupTitle], entry_.size[kGroupTitle]};
    next_group_hash_ = group_hash(std::string_view(out_.source.data() + next_group_.at, next_group_.size));
    __builtin_prefetch(&group_slots_[next_group_hash_ & (group_slots_.size() - 1)]);
  }
  if (user_agent_.size == M3uChannel::kAbsent) user_agent_ = attribute_user_agent_;
  if (user_agent_.size != M3uChannel::kAbsent || referer_.size != M3uChannel::kAbsent ||
      headers_.size != M3uChannel::kAbsent) {  // rare
    entry_.options = static_cast<std::uint32_t>(out_.options.size());
    out_.options.push_back(M3uOptions{user_agent_, referer_, headers_});
  }
  out_.channels.push_back(entry_);
  pending_ = false;
  forget_options();
}

Result<M3uPlaylist> parse_m3u_file(const std::string& path) {
  auto result = read_m3u_file(path);
  if (result) ::unlink(path.c_str());
  return result;
}

Result<M3uPlaylist> read_m3u_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("Failed to open temp file: " + std::string(std::strerror(errno)));
  M3uParser parser;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    const auto bytes = static_cast<std::uint64_t>(info.st_size);
    if (!S_ISREG(info.st_mode) || !parser.map_file(fd, bytes)) parser.expect(bytes);
  }
  parser.read_all(fd);
  ::close(fd);
  return parser.finish();
}

namespace {

void append_optional(std::string& out, const M3uChannel& c, M3uField field, std::string_view text) {
  if (c.has(field)) {
    append_json_string(out, text);
  } else {
    out.append("null");
  }
}

// The JSON size when nothing needs escaping (a few escapes make it grow once).
std::size_t expected_json_size(const M3uPlaylist& playlist) {
  constexpr std::size_t kPerChannel = 150;  // keys, quotes, nulls and the id
  std::size_t size = 64 + playlist.decoded.size() + playlist.channels.size() * kPerChannel;
  for (const auto& c : playlist.channels) {
    size += c.url_size;
    for (const std::uint32_t field_size : c.size) {
      if (field_size != M3uChannel::kAbsent) size += field_size;
    }
    if (c.has(M3uField::kLogo)) size += c.size[static_cast<int>(M3uField::kLogo)];  // written twice
  }
  for (const auto& o : playlist.options) {
    for (const M3uText& t : {o.user_agent, o.referer}) size += t.size == M3uChannel::kAbsent ? 0 : t.size + 16;
  }
  for (const auto& g : playlist.groups) size += g.size() + 3;
  return size;
}

// "Name\nvalue\n..." as JSON members "Name":"value",...
void append_header_pairs(std::string& out, std::string_view pairs) {
  bool first = true;
  while (!pairs.empty()) {
    const auto name_end = pairs.find('\n');
    const auto value_end = pairs.find('\n', name_end + 1);
    if (!first) out.push_back(',');
    first = false;
    append_json_string(out, pairs.substr(0, name_end));
    out.push_back(':');
    append_json_string(out, pairs.substr(name_end + 1, value_end - name_end - 1));
    pairs.remove_prefix(value_end + 1);
  }
}

}  // namespace

std::string playlist_json(const M3uPlaylist& playlist) {
  std::string out;
  const std::size_t expected = expected_json_size(playlist);
  out.reserve(expected);
  advise_huge_pages(out.data(), expected);
  out.append("{\"channels\":[");
  bool first = true;
  for (const auto& c : playlist.channels) {
    std::string_view text[kM3uFields];
    for (int i = 0; i < kM3uFields; ++i) text[i] = playlist.field(c, static_cast<M3uField>(i));
    if (!first) out.push_back(',');
    first = false;
    char digits[24];
    const auto id_end = std::to_chars(digits, digits + sizeof digits, c.id).ptr;
    out.append("{\"id\":\"");
    out.append(digits, static_cast<std::size_t>(id_end - digits));
    out.append("\",\"name\":");
    if (const std::string_view name = playlist.display_name(c); !name.empty()) {
      append_json_string(out, name);
    } else {
      out.append("\"Channel ").append(digits, static_cast<std::size_t>(id_end - digits)).push_back('"');
    }
    out.append(",\"logo\":");
    append_optional(out, c, M3uField::kLogo, text[static_cast<int>(M3uField::kLogo)]);
    out.append(",\"group\":");
    append_optional(out, c, M3uField::kGroup, text[static_cast<int>(M3uField::kGroup)]);
    out.append(",\"url\":");
    append_json_string(out, text[static_cast<int>(M3uField::kUrl)]);
    out.append(",\"tvgId\":");
    append_optional(out, c, M3uField::kTvgId, text[static_cast<int>(M3uField::kTvgId)]);
    out.append(",\"tvgName\":");
    append_optional(out, c, M3uField::kTvgName, text[static_cast<int>(M3uField::kTvgName)]);
    out.append(",\"tvgLogo\":");
    append_optional(out, c, M3uField::kLogo, text[static_cast<int>(M3uField::kLogo)]);
    if (c.catchup_days != 0) {
      out.append(",\"catchupDays\":");
      const auto days_end = std::to_chars(digits, digits + sizeof digits, c.catchup_days).ptr;
      out.append(digits, static_cast<std::size_t>(days_end - digits));
    }
    const std::string_view user_agent = text[static_cast<int>(M3uField::kUserAgent)];
    const std::string_view referer = text[static_cast<int>(M3uField::kReferer)];
    const std::string_view headers = text[static_cast<int>(M3uField::kHeaders)];
    if (!user_agent.empty() || !referer.empty() || !headers.empty()) {
      out.append(",\"http\":{");
      const char* comma = "";
      if (!user_agent.empty()) {
        out.append("\"userAgent\":");
        append_json_string(out, user_agent);
        comma = ",";
      }
      if (!referer.empty()) {
        out.append(comma).append("\"referer\":");
        append_json_string(out, referer);
        comma = ",";
      }
      if (!headers.empty()) {
        out.append(comma).append("\"headers\":{");
        append_header_pairs(out, headers);
        out.push_back('}');
      }
      out.push_back('}');
    }
    out.push_back('}');
  }
  out.append("],\"groups\":[");
  first = true;
  for (const auto& g : playlist.groups) {
    if (!first) out.push_back(',');
    first = false;
    append_json_string(out, g);
  }
  out.append("]}");
  return out;
}

}  // namespace kestro::net
