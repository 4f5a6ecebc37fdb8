// The core's M3U parser: extended M3U (#EXTINF lines with attributes and a
// display name, each followed by its stream address), read line by line.
// Field texts live in one growing text buffer; records hold spans into it,
// so memory grows with the channel list only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/common/result.h"
#include "core/net/large_allocator.h"

namespace kestro::net {

struct TextSpan {
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
  bool present = false;
};

struct M3uChannel {
  std::uint64_t id = 0;  // running number of its #EXTINF line, from 1
  TextSpan name, url, logo, group, tvg_id;
};

using LargeText = std::basic_string<char, std::char_traits<char>, LargeAllocator<char>>;

struct M3uPlaylist {
  LargeText text;  // the bytes every span points into
  std::vector<M3uChannel, LargeAllocator<M3uChannel>> channels;
  std::vector<std::string> groups;  // each distinct group title once, in order of first use

  std::string_view view(const TextSpan& span) const { return {text.data() + span.offset, span.size}; }
};

// Feed bytes in any pieces; lines are cut at line feeds.
class M3uParser {
 public:
  // Room for what a file of this size can hold, so the buffers are not
  // copied as they grow (the pages are only touched as they are filled).
  void expect(std::uint64_t file_bytes);
  void feed(std::string_view bytes);
  M3uPlaylist finish();

 private:
  struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  void feed_lines(std::string_view block);  // whole lines only
  void line(std::string_view raw);
  void entry(std::string_view line);
  void url_line(std::string_view line);
  TextSpan keep(std::string_view value);

  M3uPlaylist out_;
  std::string carry_;  // an unfinished last line
  std::uint64_t counter_ = 0;
  bool pending_ = false;
  M3uChannel entry_;
  std::uint64_t entry_text_start_ = 0;
  std::unordered_set<std::string, StringHash, std::equal_to<>> group_set_;
  std::string last_group_;
};

// Reads the file through a buffer, then deletes it (a failed delete is
// ignored). Fails only when the file cannot be opened:
// "Failed to open temp file: " + reason.
Result<M3uPlaylist> parse_m3u_file(const std::string& path);

// The same without deleting the file.
Result<M3uPlaylist> read_m3u_file(const std::string& path);

// {"channels":[{id,name,logo,group,url,tvgId,tvgName,tvgLogo}...],"groups":[...]}
std::string playlist_json(const M3uPlaylist& playlist);

}  // namespace kestro::net
