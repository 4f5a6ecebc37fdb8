// Programme search over a playlist's stored guide: every programme's title,
// folded for matching (case, the accents of Latin letters), with its channel
// and times. Built once per guide, then answered in a few milliseconds even for
// ten thousand channels over three days: titles repeat (a show airs many times),
// so each distinct title is matched once and the programmes refer to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/common/result.h"

namespace kestro::guide {

// Lower case, Latin-1 accents dropped ("Café" → "cafe", "ß" → "ss"), Cyrillic
// capitals lowered; other bytes kept, runs of blanks made one space.
std::string fold_for_search(std::string_view text);

// "2026-12-16T10:00:00.000Z" (seconds and fraction optional) → milliseconds.
std::optional<std::int64_t> parse_iso_time(std::string_view text);

struct ProgrammeHit {
  std::string channel_key;
  std::string channel_name;
  std::string title;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  bool live = false;
};

class ProgrammeIndex {
 public:
  // A channel's programmes as stored: a JSON list of {title, start, end}
  // records. A malformed list is an error and adds nothing of that channel.
  Status add_channel_records(std::string_view key, std::string_view name, std::string_view records_json);
  void add(std::string_view key, std::string_view name, std::string_view title, std::int64_t start_ms,
           std::int64_t end_ms);

  // Programmes whose title holds every word of the query, not yet ended at
  // `now_ms`: running ones first, then by how well the title matches (whole,
  // start, a word's start, inside), then by start. One programme per channel
  // and title: the running or next airing.
  std::vector<ProgrammeHit> search(std::string_view query, std::int64_t now_ms, std::size_t limit) const;

  std::size_t programme_count() const { return programmes_.size(); }

 private:
  struct Programme {
    std::uint32_t channel;
    std::uint32_t title;
    std::int64_t start_ms;
    std::int64_t end_ms;
  };
  struct Channel {
    std::string key;
    std::string name;
  };
  std::uint32_t channel_of(std::string_view key, std::string_view name);
  std::uint32_t title_of(std::string_view title);

  std::vector<Channel> channels_;
  std::unordered_map<std::string, std::uint32_t> channel_ids_;
  std::vector<std::string> titles_;
  std::vector<std::string> folded_titles_;
  std::unordered_map<std::string, std::uint32_t> title_ids_;
  std::vector<Programme> programmes_;
};

}  // namespace kestro::guide
