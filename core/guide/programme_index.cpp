/*
 * Keeps a guide's programmes in memory and answers title searches over them. Channels and titles
 * are stored once and numbered by their position, and programmes hold only those numbers and their
 * times. A search folds the query the way titles were folded on entry, rates each distinct title
 * once, picks one airing per channel and title, and sorts only as many hits as were asked for.
 * Adding changes the tables without a lock, so it must not overlap with a search.
 */
#include "core/guide/programme_index.h"

#include <simdjson.h>

#include <algorithm>

#include "core/guide/xmltv_time.h"

namespace kestro::guide {

namespace {

// The base letters of U+00C0 to U+00FF; empty keeps the character (× and ÷).
constexpr std::string_view kLatin1Bases[64] = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   //
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",  //
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   //
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool is_word_char(char c) { return !is_blank(c) && c != '-' && c != ':' && c != '(' && c != '/' && c != '.'; }

// The words are views into the folded text, which must outlive them.
std::vector<std::string_view> words_of(std::string_view folded) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (start < folded.size()) {
    std::size_t end = folded.find(' ', start);
    if (end == std::string_view::npos) end = folded.size();
    if (end > start) words.push_back(folded.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// 0 the whole title, 1 its start, 2 a word's start, 3 inside; -1 no match.
int match_quality(std::string_view title, std::string_view query, const std::vector<std::string_view>& words) {
  // Each word may sit anywhere, in any order and inside other words: "news bbc" finds "bbc news",
  // though only as quality 3, since the query as a whole does not occur.
  for (std::string_view word : words) {
    if (title.find(word) == std::string_view::npos) return -1;
  }
  if (title == query) return 0;
  if (title.starts_with(query)) return 1;
  for (std::size_t at = title.find(query); at != std::string_view::npos; at = title.find(query, at + 1)) {
    // at is above 0 here, because a match at the start has returned already. For "office", "the
    // office" gives 2 and "backoffice" gives 3.
    if (!is_word_char(title[at - 1])) return 2;
  }
  return 3;
}

}  // namespace

std::string fold_for_search(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (is_blank(static_cast<char>(c))) {
      // A blank is only remembered, then written before the next character. So leading and
      // trailing blanks vanish: "  BBC   News " becomes "bbc news".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ', blank = false;
    // 0 stands for the end of the text and fits none of the pairs below, so a lone lead byte at
    // the end is kept as it is.
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    // In UTF-8, U+00C0 to U+00FF are C3 followed by 80 to BF. "é" is C3 A9, so index 0x29 gives
    // "e". An accent stored as a separate combining character is not dropped.
    if (c == 0xC3 && next >= 0x80 && next <= 0xBF && !kLatin1Bases[next - 0x80].empty()) {
      out += kLatin1Bases[next - 0x80];
      ++i;
    } else if (c == 0xD0 && next >= 0x90 && next <= 0x9F) {  // А..П → а..п
      out += static_cast<char>(0xD0), out += static_cast<char>(next + 0x20);
      ++i;
    } else if (c == 0xD0 && next >= 0xA0 && next <= 0xAF) {  // Р..Я → р..я
      // The small letters from "р" on have the lead byte D1, so both bytes change: D0 A0 becomes
      // D1 80.
      out += static_cast<char>(0xD1), out += static_cast<char>(next - 0x20);
      ++i;
    } else if (c == 0xD0 && next == 0x81) {  // Ё → ё
      out += static_cast<char>(0xD1), out += static_cast<char>(0x91);
      ++i;
    } else {
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    }
  }
  return out;
}

std::optional<std::int64_t> parse_iso_time(std::string_view text) {
  auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
    // A field running past the end gives nothing instead of reading outside the text.
    if (at + length > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + length; ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  const auto year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
             minute = number(14, 2);
  // The order matters: a minute that could be read proves at least 16 characters, so the
  // separators can then be indexed.
  if (!year || !month || !day || !hour || !minute || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
      text[13] != ':' || *month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59) {
    return std::nullopt;
  }
  std::int64_t ms = 0;
  std::size_t at = 16;
  if (at < text.size() && text[at] == ':') {
    const auto second = number(at + 1, 2);
    // 60 is let through for a leap second and counts as the start of the next minute.
    if (!second || *second > 60) return std::nullopt;
    ms = *second * 1000LL;
    at += 3;
    if (at < text.size() && text[at] == '.') {
      std::int64_t scale = 100;
      // The scale runs 100, 10, 1, then 0, so ".5" adds 500 and ".1239" adds 123; digits after the
      // third count for nothing.
      for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
        ms += (text[at] - '0') * scale;
    }
  }
  // Only the end or a single "Z" may follow. A text with an offset such as "+02:00" is refused,
  // and one without "Z" is read the same as one with it.
  if (at != text.size() && !(at + 1 == text.size() && text[at] == 'Z')) return std::nullopt;
  const std::int64_t days = days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
  return days * 86400000LL + *hour * 3600000LL + *minute * 60000LL + ms;
}

std::uint32_t ProgrammeIndex::channel_of(std::string_view key, std::string_view name) {
  // The new number is the channel's future position in channels_, so the push must follow at once
  // and entries must never be removed or reordered. For a known key the first name stays and a
  // later one is ignored.
  const auto [found, added] = channel_ids_.try_emplace(std::string(key), static_cast<std::uint32_t>(channels_.size()));
  if (added) channels_.push_back({std::string(key), std::string(name)});
  return found->second;
}

std::uint32_t ProgrammeIndex::title_of(std::string_view title) {
  const auto [found, added] = title_ids_.try_emplace(std::string(title), static_cast<std::uint32_t>(titles_.size()));
  if (added) {
    // Both title lists grow together; search uses one number for the two of them.
    titles_.emplace_back(title);
    folded_titles_.push_back(fold_for_search(title));
  }
  return found->second;
}

void ProgrammeIndex::add(std::string_view key, std::string_view name, std::string_view title, std::int64_t start_ms,
                         std::int64_t end_ms) {
  programmes_.push_back({channel_of(key, name), title_of(title), start_ms, end_ms});
}

Status ProgrammeIndex::add_channel_records(std::string_view key, std::string_view name, std::string_view records_json) {
  // Kept per thread so that its buffers are reused. The parsed elements and their strings belong
  // to the parser and hold only until its next parse; the index makes its own copies.
  thread_local simdjson::dom::parser parser;
  simdjson::dom::element list;
  if (parser.parse(records_json.data(), records_json.size()).get(list) != simdjson::SUCCESS) {
    return fail("the stored programmes of " + std::string(key) + " are not JSON");
  }
  simdjson::dom::array records;
  if (list.get_array().get(records) != simdjson::SUCCESS) {
    return fail("the stored programmes of " + std::string(key) + " are not a list");
  }
  // Marks where this channel's programmes begin, for taking them back if a later record is bad.
  const std::size_t before = programmes_.size();
  for (simdjson::dom::element record : records) {
    std::string_view title, start, end;
    std::optional<std::int64_t> start_ms, end_ms;
    if (record["title"].get_string().get(title) != simdjson::SUCCESS ||
        record["start"].get_string().get(start) != simdjson::SUCCESS ||
        record["end"].get_string().get(end) != simdjson::SUCCESS || !(start_ms = parse_iso_time(start)) ||
        !(end_ms = parse_iso_time(end))) {
      // Only the programmes are taken back. Channel and title entries made on the way remain, but
      // yield no hits, since search starts from programmes_.
      programmes_.resize(before);
      return fail("a stored programme of " + std::string(key) + " has no title or times");
    }
    add(key, name, title, *start_ms, *end_ms);
  }
  return ok_status();
}

std::vector<ProgrammeHit> ProgrammeIndex::search(std::string_view query, std::int64_t now_ms, std::size_t limit) const {
  const std::string folded = fold_for_search(query);
  const std::vector<std::string_view> words = words_of(folded);
  // An empty or blank query finds nothing rather than everything.
  if (words.empty() || limit == 0) return {};

  // Indexed by title number, -1 meaning no match, so the programme loop below needs a lookup and
  // no text comparison.
  std::vector<std::int8_t> quality(folded_titles_.size());
  bool any = false;
  for (std::size_t i = 0; i < folded_titles_.size(); ++i) {
    quality[i] = static_cast<std::int8_t>(match_quality(folded_titles_[i], folded, words));
    any = any || quality[i] >= 0;
  }
  if (!any) return {};

  // The running or next airing of each channel and title.
  std::unordered_map<std::uint64_t, std::size_t> airing;
  for (std::size_t i = 0; i < programmes_.size(); ++i) {
    const Programme& p = programmes_[i];
    // A programme ending exactly at now_ms is already over.
    if (quality[p.title] < 0 || p.end_ms <= now_ms) continue;
    // Channel in the upper 32 bits, title in the lower, so two different pairs never share a key.
    const std::uint64_t pair = (static_cast<std::uint64_t>(p.channel) << 32) | p.title;
    const auto [found, added] = airing.try_emplace(pair, i);
    // Ended airings are gone by now, so the earliest start left is the running airing, or else the
    // next one. On equal starts the one added first stays.
    if (!added && p.start_ms < programmes_[found->second].start_ms) found->second = i;
  }
  std::vector<const Programme*> hits;
  hits.reserve(airing.size());
  for (const auto& [pair, index] : airing) hits.push_back(&programmes_[index]);
  // false sorts before true, so a running programme with a weak match still precedes a later one
  // whose whole title matches. Channel name and title settle ties, as the hash map gives no fixed
  // order.
  auto rank = [&](const Programme* p) {
    return std::tuple(p->start_ms > now_ms, quality[p->title], p->start_ms,
                      std::string_view(channels_[p->channel].name), std::string_view(titles_[p->title]));
  };
  const std::size_t kept = std::min(limit, hits.size());
  // Only the first kept places are sorted; the hits behind them stay in no particular order and
  // are not read.
  std::partial_sort(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(kept), hits.end(),
                    [&](const Programme* a, const Programme* b) { return rank(a) < rank(b); });

  std::vector<ProgrammeHit> out;
  out.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i) {
    const Programme& p = *hits[i];
    // Ended programmes were filtered out above, so having started is enough to be live, even at
    // exactly now_ms.
    out.push_back({channels_[p.channel].key, channels_[p.channel].name, titles_[p.title], p.start_ms, p.end_ms,
                   p.start_ms <= now_ms});
  }
  return out;
}

}  // namespace kestro::guide
