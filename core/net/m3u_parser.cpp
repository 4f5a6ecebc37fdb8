#include "core/net/m3u_parser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/net/text_codec.h"

namespace kestro::net {
namespace {

// Unicode white space (the White_Space property) at the start / end of a
// UTF-8 text: its length in bytes, or 0.
std::size_t space_at_start(std::string_view s) {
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

std::size_t space_at_end(std::string_view s) {
  const std::size_t n = s.size();
  if (n == 0) return 0;
  const auto last = static_cast<unsigned char>(s[n - 1]);
  if (last == ' ' || (last >= 0x09 && last <= 0x0D)) return 1;
  if (last < 0x80) return 0;
  if (n >= 2 && space_at_start(s.substr(n - 2)) == 2) return 2;
  if (n >= 3 && space_at_start(s.substr(n - 3)) == 3) return 3;
  return 0;
}

std::string_view trim(std::string_view s) {
  for (std::size_t k; (k = space_at_start(s)) != 0;) s.remove_prefix(k);
  for (std::size_t k; (k = space_at_end(s)) != 0;) s.remove_suffix(k);
  return s;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && std::memcmp(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

}  // namespace

void M3uParser::expect(std::uint64_t file_bytes) {
  // The field texts are parts of the lines, so never more than the file.
  constexpr std::uint64_t kMostReserved = std::uint64_t{1} << 30;
  out_.text.reserve(static_cast<std::size_t>(std::min(file_bytes, kMostReserved)));
  out_.channels.reserve(static_cast<std::size_t>(std::min(file_bytes, kMostReserved) / 128));
}

void M3uParser::feed(std::string_view bytes) {
  if (!carry_.empty()) {
    const void* nl = std::memchr(bytes.data(), '\n', bytes.size());
    if (nl == nullptr) {
      carry_.append(bytes);
      return;
    }
    const auto upto = static_cast<std::size_t>(static_cast<const char*>(nl) - bytes.data()) + 1;
    carry_.append(bytes.substr(0, upto));
    feed_lines(carry_);
    carry_.clear();
    bytes.remove_prefix(upto);
  }
  const void* last = memrchr(bytes.data(), '\n', bytes.size());
  if (last == nullptr) {
    carry_.assign(bytes);
    return;
  }
  const auto upto = static_cast<std::size_t>(static_cast<const char*>(last) - bytes.data()) + 1;
  feed_lines(bytes.substr(0, upto));
  carry_.assign(bytes.substr(upto));
}

void M3uParser::feed_lines(std::string_view block) {
  // One check for the whole block; only a block with bad bytes is checked
  // line by line, so that just the bad lines are skipped.
  const bool all_valid = is_valid_utf8(block);
  const char* p = block.data();
  const char* end = p + block.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* stop = nl != nullptr ? nl : end;
    std::string_view raw(p, static_cast<std::size_t>(stop - p));
    if (all_valid || is_valid_utf8(raw)) line(raw);
    p = stop + 1;
  }
}

void M3uParser::line(std::string_view raw) {
  const std::string_view text = trim(raw);  // drops a CR before the line feed too
  if (text.empty()) return;
  if (text.size() >= 8 && (std::memcmp(text.data(), "#EXTINF:", 8) == 0 || std::memcmp(text.data(), "#extinf:", 8) == 0)) {
    entry(text);
  } else if (text[0] != '#') {
    url_line(text);
  }
}

TextSpan M3uParser::keep(std::string_view value) {
  TextSpan span{out_.text.size(), static_cast<std::uint32_t>(value.size()), true};
  out_.text.append(value);
  return span;
}

void M3uParser::entry(std::string_view text) {
  if (pending_) out_.text.resize(entry_text_start_);  // the earlier entry never got its address
  entry_ = M3uChannel{};
  entry_.id = ++counter_;
  entry_text_start_ = out_.text.size();

  // Each marker is name="; its first occurrence decides. Every marker ends
  // at a quote preceded by '=', so looking at each quote in turn finds the
  // first occurrence of all three in one pass.
  struct Attr {
    std::string_view name;
    TextSpan* target;
    bool decided;
  };
  Attr attrs[] = {{"tvg-id", &entry_.tvg_id, false}, {"tvg-logo", &entry_.logo, false}, {"group-title", &entry_.group, false}};
  std::string_view values[3];
  int undecided = 3;
  const char* base = text.data();
  const std::size_t n = text.size();
  std::size_t from = 0;
  while (undecided > 0 && from < n) {
    const void* q = std::memchr(base + from, '"', n - from);
    if (q == nullptr) break;
    const auto quote = static_cast<std::size_t>(static_cast<const char*>(q) - base);
    from = quote + 1;
    if (quote == 0 || base[quote - 1] != '=') continue;
    const std::string_view before(base, quote - 1);
    for (int i = 0; i < 3; ++i) {
      if (attrs[i].decided || !ends_with(before, attrs[i].name)) continue;
      attrs[i].decided = true;
      --undecided;
      const void* close = std::memchr(base + quote + 1, '"', n - quote - 1);
      if (close != nullptr) {
        values[i] = std::string_view(base + quote + 1, static_cast<std::size_t>(static_cast<const char*>(close) - base) - quote - 1);
        attrs[i].target->present = true;
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (attrs[i].target->present) *attrs[i].target = keep(values[i]);
  }
  if (entry_.group.present) {
    const std::string_view group = values[2];
    if (out_.groups.empty() || group != last_group_) {
      if (group_set_.find(group) == group_set_.end()) {
        group_set_.emplace(group);
        out_.groups.emplace_back(group);
      }
      last_group_.assign(group);
    }
  }
  const void* comma = memrchr(base, ',', n);
  entry_.name = keep(comma != nullptr ? trim(text.substr(static_cast<std::size_t>(static_cast<const char*>(comma) - base) + 1)) : text);
  pending_ = true;
}

void M3uParser::url_line(std::string_view text) {
  if (!pending_) return;
  entry_.url = keep(text);
  out_.channels.push_back(entry_);
  pending_ = false;
}

M3uPlaylist M3uParser::finish() {
  if (!carry_.empty()) {
    std::string last = std::move(carry_);
    carry_.clear();
    feed_lines(last);
  }
  if (pending_) out_.text.resize(entry_text_start_);
  pending_ = false;
  return std::move(out_);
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
  if (::fstat(fd, &info) == 0 && info.st_size > 0) parser.expect(static_cast<std::uint64_t>(info.st_size));
  std::vector<char> buffer(1 << 20);
  while (true) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    parser.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  ::close(fd);
  return parser.finish();
}

namespace {

void append_json_string(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0x0F]);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

void append_optional(std::string& out, const M3uPlaylist& playlist, const TextSpan& span) {
  if (span.present) {
    append_json_string(out, playlist.view(span));
  } else {
    out.append("null");
  }
}

}  // namespace

std::string playlist_json(const M3uPlaylist& playlist) {
  std::string out;
  out.reserve(playlist.text.size() + playlist.channels.size() * 110 + 64);
  out.append("{\"channels\":[");
  bool first = true;
  for (const auto& c : playlist.channels) {
    if (!first) out.push_back(',');
    first = false;
    out.append("{\"id\":\"");
    out.append(std::to_string(c.id));
    out.append("\",\"name\":");
    append_json_string(out, playlist.view(c.name));
    out.append(",\"logo\":");
    append_optional(out, playlist, c.logo);
    out.append(",\"group\":");
    append_optional(out, playlist, c.group);
    out.append(",\"url\":");
    append_json_string(out, playlist.view(c.url));
    out.append(",\"tvgId\":");
    append_optional(out, playlist, c.tvg_id);
    out.append(",\"tvgName\":null,\"tvgLogo\":");
    append_optional(out, playlist, c.logo);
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
