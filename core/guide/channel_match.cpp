/*
 * Links a guide entry, given by its XMLTV id and display name, to a playlist channel through a
 * fixed series of comparisons that ends at the first hit. The constructor indexes the channels by
 * id, name key, alternative key, first id part and sound; match() consults those indexes in turn
 * and labels the hit with the strategy that found it. After the direct id lookup, a candidate must
 * also have marks that agree with the entry's. OrderedKeys needs seal() after its last put() and
 * before first_overlapping(). region_mismatch() is a separate test that match() does not call.
 */
#include "core/guide/channel_match.h"

#include <algorithm>

#include "core/guide/name_keys.h"

namespace kestro::guide {

namespace {

constexpr std::string_view kQualityWords[] = {"hd", "uhd", "4k", "fhd", "fullhd", "hevc", "h264", "h265"};

std::string without_quality_words(std::string key) {
  for (std::string_view word : kQualityWords) {
    for (std::size_t at = key.find(word); at != std::string::npos; at = key.find(word, at)) key.erase(at, word.size());
  }
  return key;
}

// The parts of an id between dots.
std::vector<std::string_view> dot_parts(std::string_view id) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = id.find('.', start);
    // For the last part the length is oversized and substr() cuts it at the end. An id without a
    // dot therefore gives one part, which is why callers ask for at least two.
    parts.push_back(id.substr(start, dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool overlaps(std::string_view a, std::string_view b) {
  return a.find(b) != std::string_view::npos || b.find(a) != std::string_view::npos;
}

std::array<std::uint8_t, 36> letter_counts(std::string_view key) {
  std::array<std::uint8_t, 36> counts{};
  for (char c : key) {
    // Slots 0 to 25 are letters and 26 to 35 digits, so keys must consist of a-z and 0-9 only.
    const std::size_t slot = c >= 'a' ? static_cast<std::size_t>(c - 'a') : 26 + static_cast<std::size_t>(c - '0');
    // Stopping at 255 can only shrink a difference between two counts, so letters_bound() remains
    // a lower bound.
    if (counts[slot] < 255) ++counts[slot];
  }
  return counts;
}

// A lower bound of the edit distance from the letters each side lacks.
std::size_t letters_bound(const std::array<std::uint8_t, 36>& a, const std::array<std::uint8_t, 36>& b) {
  std::size_t more = 0;
  std::size_t fewer = 0;
  for (std::size_t i = 0; i < 36; ++i) {
    if (a[i] > b[i])
      more += a[i] - b[i];
    else
      fewer += b[i] - a[i];
  }
  // One substitution can settle a surplus and a shortage together, hence the larger sum and not
  // the total: "bbc1" against "bbc2" has one of each and gives 1.
  return std::max(more, fewer);
}

// The edit distance when it is at most `limit`, else limit + 1.
std::size_t bounded_distance(std::string_view a, std::string_view b, std::size_t limit) {
  if (a.size() < b.size()) std::swap(a, b);
  // Each edit changes the length by at most one, so the length difference alone can rule a pair
  // out.
  if (a.size() - b.size() > limit) return limit + 1;
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // A single row serves the whole table: row[j] holds the previous row's value until it is
    // overwritten, and `diagonal` saves the one before it.
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t best = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
      best = std::min(best, row[j]);
    }
    // Values in later rows cannot drop below the minimum of this one, so the limit is already
    // lost.
    if (best > limit) return limit + 1;
  }
  return std::min(row[b.size()], limit + 1);
}

}  // namespace

void OrderedKeys::put(std::string key, std::size_t channel, bool replace) {
  if (key.empty()) return;
  if (const auto found = position_.find(key); found != position_.end()) {
    // The key keeps its first position while the channel becomes the latest, so replacing does not
    // disturb the search order.
    if (replace) entries_[found->second].second = channel;
    return;
  }
  position_.emplace(key, entries_.size());
  entries_.emplace_back(std::move(key), channel);
}

// Joins the keys, each followed by a newline, so that one search covers them all. "bbc" and "cnn"
// get the starts 0 and 4. A key put in afterwards is missing from this text until the next call.
void OrderedKeys::seal() {
  joined_.clear();
  starts_.clear();
  for (const auto& [key, channel] : entries_) {
    starts_.push_back(joined_.size());
    joined_ += key;
    joined_ += '\n';
    longest_ = std::max(longest_, key.size());
  }
}

std::optional<std::size_t> OrderedKeys::find(std::string_view key) const {
  const auto found = position_.find(std::string(key));
  if (found == position_.end()) return std::nullopt;
  return entries_[found->second].second;
}

std::optional<std::size_t> OrderedKeys::first_overlapping(std::string_view text,
                                                          const std::function<bool(std::size_t)>& accept) const {
  if (text.empty()) return std::nullopt;
  std::vector<std::size_t> found;
  // Keys that contain the text: its occurrences in the joined keys.
  for (std::size_t at = joined_.find(text); at != std::string::npos; at = joined_.find(text, at + 1)) {
    // The last start not beyond the hit identifies the key: with starts 0 and 4, a hit at 5
    // belongs to key 1.
    const auto key =
        static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
    found.push_back(key);
    at = key + 1 < starts_.size() ? std::max(at, starts_[key + 1] - 1) : joined_.size();  // on to the next key
  }
  // Keys contained in the text: each of its pieces that is a key.
  std::string piece;
  for (std::size_t begin = 0; begin < text.size(); ++begin) {
    for (std::size_t length = 1; length <= std::min(longest_, text.size() - begin); ++length) {
      piece.assign(text.substr(begin, length));
      if (const auto key = position_.find(piece); key != position_.end()) found.push_back(key->second);
    }
  }
  // Sorting the positions restores insertion order across both searches, so the earliest accepted
  // key wins. A key equal to the text is listed twice, which does no harm.
  std::ranges::sort(found);
  for (std::size_t key : found) {
    if (accept(entries_[key].second)) return entries_[key].second;
  }
  return std::nullopt;
}

GuideMatcher::GuideMatcher(std::span<const PlaylistChannel> channels) : channels_(channels) {
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const PlaylistChannel& channel = channels[i];
    const std::string key = name_key(channel.name);
    // When channels share an id the last one wins, and the same holds for equal name keys below.
    if (!channel.epg_channel_id.empty()) by_tvg_id_[channel.epg_channel_id] = i;
    by_name_.put(key, i, true);
  }
  for (std::size_t i = 0; i < channels.size(); ++i) {
    const PlaylistChannel& channel = channels[i];
    const std::string key = name_key(channel.name);
    // Here the first channel to claim a key keeps it, unlike in by_name_.
    alternatives_.put(name_key(channel.epg_channel_id), i, false);
    if (std::string plain = without_quality_words(key); plain != key) alternatives_.put(std::move(plain), i, false);
    if (const auto parts = dot_parts(channel.epg_channel_id); parts.size() >= 2) {
      if (std::string domain = name_key(parts.front()); domain.size() > 2) by_domain_[domain].push_back(i);
    }
    if (std::string sound = phonetic_code(key); sound.size() > 2) by_sound_[std::move(sound)].push_back(i);
    // Added for every channel without exception, because match() looks marks up by channel index.
    marks_.push_back(name_marks(channel.name));
  }
  by_name_.seal();
  alternatives_.seal();
  // Runs parallel to the entries of by_name_; closest_name() reads both with the same index.
  for (const auto& [key, channel] : by_name_.entries()) name_letters_.push_back(letter_counts(key));
}

std::optional<std::size_t> GuideMatcher::closest_name(std::string_view key, const Accept& accept) const {
  // A key of 9 characters allows 2 edits; one shorter than 4 allows none and is not compared.
  const std::size_t limit = key.size() / 4;  // floor(length x 0.25)
  if (limit == 0) return std::nullopt;
  const auto letters = letter_counts(key);
  std::optional<std::size_t> best;
  std::size_t best_distance = limit + 1;
  const auto& entries = by_name_.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string& candidate = entries[i].first;
    const std::size_t gap =
        candidate.size() > key.size() ? candidate.size() - key.size() : key.size() - candidate.size();
    // Only a strictly smaller distance replaces an earlier key.
    if (gap >= best_distance || letters_bound(letters, name_letters_[i]) >= best_distance) continue;
    const std::size_t distance = bounded_distance(key, candidate, best_distance - 1);
    // Distance 0 is the same key, which match() has already looked up and found unacceptable.
    if (distance == 0 || distance >= best_distance || !accept(entries[i].second)) continue;
    best_distance = distance;
    best = entries[i].second;
    // Nothing closer than 1 can be accepted, so the search can end.
    if (distance == 1) break;
  }
  return best;
}

std::optional<std::size_t> GuideMatcher::accepted(std::optional<std::size_t> channel, const Accept& accept) const {
  return channel && accept(*channel) ? channel : std::nullopt;
}

std::optional<GuideMatch> GuideMatcher::match(std::string_view xmltv_id, std::string_view display_name) const {
  auto found = [](std::size_t channel, const char* strategy, bool exact = false) {
    return std::optional<GuideMatch>({channel, strategy, exact});
  };
  // An equal id settles the match by itself, without comparing marks.
  if (const auto it = by_tvg_id_.find(std::string(xmltv_id)); it != by_tvg_id_.end())
    return found(it->second, "tvg-id", true);
  const NameMarks marks = name_marks(display_name.empty() ? xmltv_id : display_name);
  const Accept agrees = [&](std::size_t channel) { return marks_agree(marks, marks_[channel]); };
  const std::string d = name_key(display_name);
  const std::string r = name_key(xmltv_id);
  // An empty key finds nothing here, because put() never stores one.
  if (const auto channel = accepted(by_name_.find(d), agrees)) return found(*channel, "display-name-exact", true);
  if (const auto parts = dot_parts(xmltv_id); parts.size() >= 2) {
    if (const std::string p = name_key(parts.front()); p.size() > 2) {
      if (const auto list = by_domain_.find(p); list != by_domain_.end()) {
        std::optional<std::size_t> first;
        // Channels sharing the first id part are tried in playlist order. One whose name also
        // overlaps that part is preferred; failing that, the first with agreeing marks is taken.
        for (std::size_t channel : list->second) {
          if (!agrees(channel)) continue;
          const std::string key = name_key(channels_[channel].name);
          if (!key.empty() && overlaps(key, p)) return found(channel, "domain-id");
          if (!first) first = channel;
        }
        if (first) return found(*first, "domain-id");
      }
      if (const auto channel = by_name_.first_overlapping(p, agrees)) return found(*channel, "domain-name-partial");
    }
  }
  // Keys of one or two characters would turn up inside too many unrelated names.
  if (d.size() > 2) {
    if (const auto channel = by_name_.first_overlapping(d, agrees)) return found(*channel, "display-name-partial");
  }
  if (const auto channel = accepted(by_name_.find(r), agrees)) return found(*channel, "epg-id-name");
  if (const auto channel = accepted(alternatives_.find(r), agrees)) return found(*channel, "alt-id");
  // Only codes longer than two characters were indexed, so a shorter one finds nothing.
  if (const auto it = by_sound_.find(phonetic_code(r)); !r.empty() && it != by_sound_.end()) {
    for (std::size_t channel : it->second) {
      if (agrees(channel)) return found(channel, "phonetic");
    }
  }
  if (const auto channel = by_name_.first_overlapping(r, agrees)) return found(*channel, "epg-id-partial");
  if (const auto channel = alternatives_.first_overlapping(r, agrees)) return found(*channel, "alt-id-partial");
  if (const auto channel = closest_name(r, agrees)) return found(*channel, "levenshtein");
  return std::nullopt;
}

namespace {

bool has_word(std::string_view text, std::string_view word) {
  auto is_word_char = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || (c >= 'A' && c <= 'Z');
  };
  // A hit inside a longer word does not end the search: in "plus us" the one at 2 is rejected and
  // the one at 5 accepted.
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool starts = at == 0 || !is_word_char(text[at - 1]);
    const std::size_t end = at + word.size();
    const bool ends = end == text.size() || !is_word_char(text[end]);
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace

// True only when the name points to the US, carries none of the other region marks, and the id
// ends in a different suffix. "CNN USA" mismatches "cnn.uk" but not "cnn.us", nor "cnn", which has
// no suffix to judge by.
bool region_mismatch(std::string_view channel_name, std::string_view xmltv_id) {
  std::string name(channel_name);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const bool us = name.find("|us|") != std::string::npos || has_word(name, "us") || has_word(name, "usa") ||
                  name.find("united states") != std::string::npos || name.find("american") != std::string::npos;
  if (!us) return false;
  for (std::string_view other : {"|uk|", "|ca|", "|au|", "|in|", "british", "canadian", "australian"}) {
    if (name.find(other) != std::string::npos) return false;
  }
  const std::size_t dot = xmltv_id.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string suffix(xmltv_id.substr(dot + 1));
  for (char& c : suffix) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return suffix != "us" && suffix != "usa";
}

}  // namespace kestro::guide
