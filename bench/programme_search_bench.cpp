// Programme search over a guide of 10,000 channels × 3 days (about 720,000
// programmes, titles repeating as real schedules do), next to the plain way:
// lower-casing every stored title on each keystroke.
//   programme_search_bench [channels] [days]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/guide/programme_index.h"
#include "core/guide/programme_records.h"
#include "core/guide/stored_cipher.h"

using Clock = std::chrono::steady_clock;
using kestro::guide::ChannelProgrammes;
using kestro::guide::ProgrammeIndex;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Entries must be non-empty lower-case ASCII: show_name turns the first letter into a capital by
// arithmetic, and the plain scan looks for lower-case queries.
const char* const kWords[] = {"news",   "world",   "live",    "sport",       "football", "cooking",   "kitchen",
                              "the",    "night",   "morning", "show",        "crime",    "detective", "family",
                              "comedy", "house",   "garden",  "travel",      "history",  "science",   "nature",
                              "wild",   "planet",  "music",   "top",         "chart",    "weather",   "late",
                              "early",  "weekend", "special", "documentary", "cinema",   "classic"};

// The same seed gives the same title, which is how shows repeat. Seed 100 picks words 100 % 34 =
// 32, 3 and 0 and ends with 100 % 997, giving "Cinema sport news 100".
std::string show_name(unsigned seed) {
  std::string name;
  for (int i = 0; i < 3; ++i) {
    if (!name.empty()) name += ' ';
    std::string word = kWords[(seed >> (i * 5)) % std::size(kWords)];
    if (i == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    name += word;
  }
  return name + " " + std::to_string(seed % 997);
}

}  // namespace

int main(int argc, char** argv) {
  const int channels = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int days = argc > 2 ? std::atoi(argv[2]) : 3;
  // A fixed time rather than the clock, so every run builds the same guide and searches it at the
  // same moment.
  const std::int64_t now = 1709319600000;
  const std::int64_t slot = 3600000;
  const int slots = days * 24;

  std::vector<std::string> sealed_rows;
  std::vector<std::vector<std::pair<std::int64_t, std::string>>> schedules(static_cast<std::size_t>(channels));
  std::size_t programmes = 0;
  for (int c = 0; c < channels; ++c) {
    ChannelProgrammes list;
    // Seeds c * 7 + k % 9 give a channel nine titles. Neighbours share two: channel 0 uses 0 to 8,
    // channel 1 uses 7 to 15. The unsigned multiplication wraps and spreads these close numbers
    // over all the bits that show_name picks from.
    for (int k = 0; k < slots; ++k) {
      // Each channel repeats a handful of its shows across the days.
      const std::string title = show_name(static_cast<unsigned>(c * 7 + k % 9) * 2654435761u);
      // The schedule begins 24 hours before `now`, so its first 24 slots are already over. With 3
      // days, 48 of the 72 slots can still match.
      const std::int64_t start = now - slot * 24 + k * slot;
      list.add(start, start + slot, title, "A description of the programme, as long as guides often have.");
      schedules[static_cast<std::size_t>(c)].push_back({start, title});
      ++programmes;
    }
    // Enciphering happens before the clock starts. The passphrase must be the one used for
    // deciphering below.
    sealed_rows.push_back(
        kestro::guide::encipher_for_storage(kestro::guide::programme_records_json(std::to_string(c), list, now), "p")
            .value());
  }
  std::printf("guide: %d channels x %d days = %zu programmes\n", channels, days, programmes);

  auto started = Clock::now();
  ProgrammeIndex index;
  for (int c = 0; c < channels; ++c) {
    auto plain = kestro::guide::decipher_from_storage(sealed_rows[static_cast<std::size_t>(c)], "p");
    if (!index.add_channel_records(std::to_string(c), "Channel " + std::to_string(c), plain.value())) return 1;
  }
  std::printf("index built from the stored rows (decipher + read): %.0f ms\n", ms_since(started));

  const char* const queries[] = {"ne", "news", "world news", "kitchen night", "detective 41", "zzz"};
  std::printf("%-16s %12s %10s %18s\n", "query", "index ms", "results", "plain scan ms");
  for (const char* query : queries) {
    // The index gets the best of five rounds, while the plain scan below is timed over a single
    // pass.
    double best = 1e9;
    std::size_t found = 0;
    for (int round = 0; round < 5; ++round) {
      started = Clock::now();
      found = index.search(query, now, 20).size();
      best = std::min(best, ms_since(started));
    }
    // The plain way: every title lower-cased and searched on each keystroke.
    started = Clock::now();
    std::size_t plain_hits = 0;
    for (const auto& schedule : schedules) {
      for (const auto& [start, title] : schedule) {
        std::string lower = title;
        // The parameter is unsigned char because tolower is undefined for negative values, which a
        // plain char can hold for non-ASCII bytes.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
        // Counts only programmes that end after `now`; one ending exactly then is left out.
        if (start + slot > now && lower.find(query) != std::string::npos) ++plain_hits;
      }
    }
    std::printf("%-16s %12.2f %10zu %18.2f\n", query, best, found, ms_since(started));
  }
  return 0;
}
