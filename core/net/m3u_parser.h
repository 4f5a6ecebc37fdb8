// The core's M3U parser: extended M3U (#EXTINF lines with attributes and a
// display name, each followed by its stream address), read line by line.
// Field texts live in one growing text buffer, the texts of a channel one
// after another; records hold their offset and lengths, so memory grows with
// the channel list only.
//
// The display name is the text after the first comma that lies outside
// double quotes (so "News, Weather" and commas inside attribute values stay
// whole). Per-channel request headers come from #EXTVLCOPT:http-user-agent= /
// http-referrer= lines between an entry and its address, and from
// "address|User-Agent=…&Referer=…" options (percent-decoded), which win.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/net/large_allocator.h"

namespace kestro::net {

// The fields of a channel in the order their texts are stored.
enum class M3uField : std::uint8_t { kTvgId, kLogo, kGroup, kName, kUrl, kUserAgent, kReferer };
inline constexpr int kM3uFields = 7;

struct M3uChannel {
  static constexpr std::uint32_t kAbsent = std::numeric_limits<std::uint32_t>::max();

  std::uint64_t offset = 0;  // where its texts start in the text buffer
  std::uint32_t id = 0;      // running number of its #EXTINF line, from 1 (4 bytes keep the record at 40)
  std::uint32_t size[kM3uFields] = {kAbsent, kAbsent, kAbsent, 0, 0, kAbsent, kAbsent};  // per M3uField

  bool has(M3uField field) const { return size[static_cast<int>(field)] != kAbsent; }
};

struct M3uPlaylist {
  UninitializedBuffer text;  // the bytes every channel points into
  std::vector<M3uChannel, LargeAllocator<M3uChannel>> channels;
  std::vector<std::string> groups;  // each distinct group title once, in order of first use

  // The field's text; empty when absent.
  std::string_view field(const M3uChannel& channel, M3uField which) const;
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
  void feed_lines(std::string_view block);  // whole lines only
  void entry(std::string_view line);
  void player_option(std::string_view line);
  void url_line(std::string_view line);
  void room_for(std::size_t bytes);
  void forget_options() {
    if (!user_agent_.empty()) user_agent_.clear();
    if (!referer_.empty()) referer_.clear();
  }
  void note_group(std::string_view group);
  void write(std::string_view value, M3uField field);

  M3uPlaylist out_;
  char* cursor_ = nullptr;  // where the next field text goes, inside out_.text
  std::string carry_;       // an unfinished last line
  std::uint64_t counter_ = 0;
  bool pending_ = false;
  M3uChannel entry_;
  // Header options for the next address, from the lines before it (copied:
  // the block they came from may be gone by then).
  std::string user_agent_;
  std::string referer_;
  // Open addressing over indices into out_.groups (+1; 0 is empty), each
  // with its group's hash, so a probe compares texts only on a likely match.
  struct GroupSlot {
    std::uint32_t index = 0;
    std::uint32_t hash = 0;
  };
  std::vector<GroupSlot> group_slots_ = std::vector<GroupSlot>(64);
  std::uint32_t last_group_ = 0;  // index into out_.groups of the group seen last
};

// Reads the file through a buffer, then deletes it (a failed delete is
// ignored). Fails only when the file cannot be opened:
// "Failed to open temp file: " + reason.
Result<M3uPlaylist> parse_m3u_file(const std::string& path);

// The same without deleting the file.
Result<M3uPlaylist> read_m3u_file(const std::string& path);

// {"channels":[{id,name,logo,group,url,tvgId,tvgName,tvgLogo[,http]}...],"groups":[...]}
// where http is {"userAgent":…,"referer":…} with the options present.
std::string playlist_json(const M3uPlaylist& playlist);

}  // namespace kestro::net
