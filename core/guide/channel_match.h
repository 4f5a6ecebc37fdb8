// Places the channels of an XMLTV guide on the channels of a playlist: a
// cascade of ever looser strategies, from the exact guide id down to the
// closest name by edit distance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/guide/name_marks.h"

namespace kestro::guide {

struct PlaylistChannel {
  std::string name;
  std::string epg_channel_id;
};

struct GuideMatch {
  std::size_t channel;   // index into the playlist channels
  const char* strategy;  // "tvg-id", "display-name-exact", ... "levenshtein"
  // By the guide id or the whole name: such a match outranks a looser one
  // that lands on the same playlist channel.
  bool exact = false;
};

// Keys in the order they were first added; a later channel with the same
// key replaces the earlier one but keeps its place, as a JavaScript Map
// does. Empty keys are never kept: they would overlap every text.
class OrderedKeys {
 public:
  void put(std::string key, std::size_t channel, bool replace);
  // Call once every key is in, before the lookups.
  void seal();

  std::optional<std::size_t> find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).has_value(); }
  // The channel of the first key (in order) that contains `text` or is
  // contained in it and that `accept` takes; nothing for an empty text.
  std::optional<std::size_t> first_overlapping(std::string_view text,
                                               const std::function<bool(std::size_t)>& accept) const;
  const std::vector<std::pair<std::string, std::size_t>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::size_t>> entries_;
  std::unordered_map<std::string, std::size_t> position_;  // key -> index in entries_
  std::string joined_;                                     // every key and a '\n', in order
  std::vector<std::size_t> starts_;                        // where each key begins in joined_
  std::size_t longest_ = 0;
};

class GuideMatcher {
 public:
  explicit GuideMatcher(std::span<const PlaylistChannel> channels);

  // The playlist channel for an XMLTV channel, or nothing. Every rule but the
  // guide id takes only a channel whose name marks agree with the guide
  // channel's name (its id when it has none): "Network Three" never gets
  // "Network One", nor "ITV +1" "ITV".
  std::optional<GuideMatch> match(std::string_view xmltv_id, std::string_view display_name) const;

 private:
  using Accept = std::function<bool(std::size_t)>;
  std::optional<std::size_t> closest_name(std::string_view key, const Accept& accept) const;
  std::optional<std::size_t> accepted(std::optional<std::size_t> channel, const Accept& accept) const;

  std::span<const PlaylistChannel> channels_;
  std::unordered_map<std::string, std::size_t> by_tvg_id_;
  OrderedKeys by_name_;
  OrderedKeys alternatives_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_domain_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_sound_;
  std::vector<NameMarks> marks_;                            // per playlist channel
  std::vector<std::array<std::uint8_t, 36>> name_letters_;  // per by_name_ entry: counts of a-z, 0-9
};

// True when the playlist channel's name says it is US content and the XMLTV
// id names another region ("espn.ca" for "US| ESPN"): such a match is refused.
bool region_mismatch(std::string_view channel_name, std::string_view xmltv_id);

}  // namespace kestro::guide
