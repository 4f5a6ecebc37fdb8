// The core's M3U parser: extended M3U (#EXTINF lines with attributes and a
// display name, each followed by its stream address). The playlist keeps the
// bytes it was read from, and each channel holds where its texts lie in
// them, so nothing is copied per entry.
//
// The display name is the text after the first comma that lies outside
// double quotes (so "News, Weather" and commas inside attribute values stay
// whole). Attribute names are matched in any letter case. Per-channel request
// headers come from the entry's user-agent="…" attribute, from
// #EXTVLCOPT:http-user-agent= / http-referrer= lines (a quoted value loses its
// quotes) between an entry and its address, which win over the attribute, and
// from "address|User-Agent=…&Referer=…&X-Other=…" options (percent-decoded),
// which win over both. The part after '|' is options only when every pair
// reads as a header (see below); otherwise the whole line is the address.
// An #EXTGRP: line between an entry and its address names its group when it
// has no group-title. catchup-days, tvg-rec or timeshift give the days of
// catch-up the channel offers.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/net/large_allocator.h"

namespace kestro::net {

// The fields of a channel.
// kName: the text after the name comma (empty without one); kHeaders: the
// other header options, as "Name\nvalue\n" pairs.
enum class M3uField : std::uint8_t { kTvgId, kLogo, kGroup, kName, kTvgName, kUrl, kUserAgent, kReferer, kHeaders };
inline constexpr int kM3uFields = 9;
// The fields that lie in the #EXTINF line (M3uChannel::at / size).
inline constexpr int kM3uLineFields = 5;

struct M3uChannel {
  static constexpr std::uint32_t kAbsent = std::numeric_limits<std::uint32_t>::max();

  std::uint64_t line = 0;  // where its #EXTINF line starts in the source
  std::uint64_t url = 0;   // where its address starts in the source
  std::uint32_t id = 0;    // running number of its #EXTINF line, from 1
  std::uint32_t url_size = 0;
  // tvg-id, logo, group, name and tvg-name: offset from `line` (or, for a
  // group from #EXTGRP, from `line` on to that line) and size (kAbsent when
  // absent; an empty group-title counts as absent).
  std::uint32_t at[kM3uLineFields] = {0, 0, 0, 0, 0};
  std::uint32_t size[kM3uLineFields] = {kAbsent, kAbsent, kAbsent, 0, kAbsent};
  std::uint32_t options = kAbsent;  // index into M3uPlaylist::options, for the rare entry with headers
  std::uint16_t catchup_days = 0;   // 0: no catch-up announced

  // An attribute, the name or the address. (A header option is present
  // exactly when its text from M3uPlaylist::field is not empty.)
  bool has(M3uField field) const;
};

// Where an option's text lies: in the source, or (kDecoded set) in
// M3uPlaylist::decoded, for a percent-decoded value.
struct M3uText {
  static constexpr std::uint64_t kDecoded = std::uint64_t{1} << 63;
  std::uint64_t at = 0;
  std::uint32_t size = M3uChannel::kAbsent;
};

// Header options of one channel.
struct M3uOptions {
  M3uText user_agent;
  M3uText referer;
  M3uText headers;  // in M3uPlaylist::decoded: "Name\nvalue\n" for each other header
};

// Whether a name after '|' reads as a request header's: letters, digits and
// single hyphens, starting with a letter, written as headers are (with a
// hyphen or a capital first letter: User-Agent, X-Token, Cookie) or one of
// the one-word headers players take in lower case (referer, cookie, ...).
// "b" in "http://h/live?a=1|b=2" does not, so that line is all address.
bool is_header_option_name(std::string_view name);

struct M3uPlaylist {
  UninitializedBuffer source;  // the playlist's bytes, which the channels point into
  std::vector<M3uChannel, LargeAllocator<M3uChannel>> channels;
  std::vector<M3uOptions, LargeAllocator<M3uOptions>> options;
  std::string decoded;              // percent-decoded option values
  std::vector<std::string> groups;  // each distinct group of a kept channel once, in order of first use

  // The field's text; empty when absent.
  std::string_view field(const M3uChannel& channel, M3uField which) const;
  // The name to show: the name, else the tvg-name, else empty (then callers
  // write "Channel " and the id).
  std::string_view display_name(const M3uChannel& channel) const;
};

// Feed bytes in any pieces (the playlist keeps them); lines are cut at line
// feeds.
class M3uParser {
 public:
  // Room for what a file of this size can hold, so the buffers are not
  // copied as they grow (the pages are only touched as they are filled).
  void expect(std::uint64_t file_bytes);
  // The first `file_bytes` of a regular file taken by mapping it rather than
  // reading, and parsed; the file must not shrink while the playlist lives.
  // False, with nothing taken, when it cannot be mapped (then read it).
  bool map_file(int fd, std::uint64_t file_bytes);
  void feed(std::string_view bytes);
  // Reads the file from where it stands to its end (or a read error)
  // straight into the playlist's bytes, parsing each piece while it is
  // still in the cache.
  void read_all(int fd);
  M3uPlaylist finish();

 private:
  void reserve_records(std::size_t file_bytes);
  void added(std::size_t bytes);                        // bytes appended to the source: parses the whole lines
  void feed_lines(std::size_t begin, std::size_t end);  // whole lines only
  void line(std::string_view raw, bool valid);          // without its line feed; `valid`: known to be UTF-8
  void entry(std::string_view line);
  void player_option(std::string_view line);
  void group_line(std::string_view line);
  void url_line(std::string_view line);
  M3uText in_source(std::string_view text) const {
    return {static_cast<std::uint64_t>(text.data() - out_.source.data()), static_cast<std::uint32_t>(text.size())};
  }
  void forget_options() { user_agent_ = referer_ = headers_ = attribute_user_agent_ = entry_group_ = M3uText{}; }
  bool read_address_options(std::string_view options);
  void note_group(std::string_view group, std::size_t hash);
  void flush_group();

  M3uPlaylist out_;
  std::vector<std::uint32_t> line_feeds_;  // offsets of the line feeds in the window being cut
  std::size_t parsed_ = 0;                 // bytes of the source already cut into lines
  std::uint64_t counter_ = 0;
  bool pending_ = false;
  M3uChannel entry_;
  // Header options for the next address, from the lines before it.
  M3uText user_agent_;
  M3uText referer_;
  M3uText headers_;
  M3uText attribute_user_agent_;  // the pending entry's user-agent="…"
  M3uText entry_group_;           // an #EXTGRP: line after the pending entry
  // Open addressing over indices into out_.groups (+1; 0 is empty), each
  // with its group's hash, so a probe compares texts only on a likely match.
  struct GroupSlot {
    std::uint32_t index = 0;
    std::uint32_t hash = 0;
  };
  std::vector<GroupSlot> group_slots_ = std::vector<GroupSlot>(64);
  std::uint32_t last_group_ = 0;  // index into out_.groups of the group seen last
  M3uText next_group_;            // the latest entry's group, not looked up yet
  std::size_t next_group_hash_ = 0;
};

// Reads the file, then deletes it (a failed delete is ignored). Fails only
// when the file cannot be opened:
// "Failed to open temp file: " + reason.
Result<M3uPlaylist> parse_m3u_file(const std::string& path);

// The same without deleting the file.
Result<M3uPlaylist> read_m3u_file(const std::string& path);

// {"channels":[{id,name,logo,group,url,tvgId,tvgName,tvgLogo[,catchupDays][,http]}...],"groups":[...]}
// where name is the display name ("Channel <id>" when there is none) and
// http is {"userAgent":…,"referer":…,"headers":{…}} with the options present.
std::string playlist_json(const M3uPlaylist& playlist);

}  // namespace kestro::net
