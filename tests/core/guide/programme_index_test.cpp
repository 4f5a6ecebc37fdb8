#include "core/guide/programme_index.h"

#include <gtest/gtest.h>

#include "core/guide/programme_records.h"

namespace kestro::guide {
namespace {

constexpr std::int64_t kHour = 3600000;
constexpr std::int64_t kNow = 1709319600000;  // 2024-03-01 19:00 UTC

TEST(ProgrammeIndex, FoldsCaseAccentsAndBlanks) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"  The  NEWS\tat Ten ", "the news at ten"},
      {"Café Señor Æsop Straße", "cafe senor aesop strasse"},
      {"ВРЕМЯ Ёлка", "время ёлка"},
      {"3 × 4 ÷ 2", "3 × 4 ÷ 2"},
      {"bad \xc3", "bad \xc3"},
  };
  for (const auto& [text, folded] : cases) EXPECT_EQ(fold_for_search(text), folded) << text;
}

TEST(ProgrammeIndex, ReadsTheStoredTimes) {
  EXPECT_EQ(parse_iso_time("2024-03-01T19:00:00.000Z"), kNow);
  EXPECT_EQ(parse_iso_time(iso_time(951782400123)), 951782400123);
  EXPECT_EQ(parse_iso_time("2024-03-01T19:00Z"), kNow);
  for (std::string_view bad : {"", "2024-03-01", "2024-13-01T19:00:00Z", "2024-03-01T19:00:00+01:00", "nonsense"}) {
    EXPECT_FALSE(parse_iso_time(bad)) << bad;
  }
}

TEST(ProgrammeIndex, RanksRunningThenMatchThenStartWithOneAiringPerChannelAndTitle) {
  ProgrammeIndex index;
  index.add("a", "Alpha", "World News", kNow - kHour, kNow - 1);  // ended: never offered
  index.add("a", "Alpha", "World News", kNow + 2 * kHour, kNow + 3 * kHour);
  index.add("a", "Alpha", "World News", kNow + 5 * kHour, kNow + 6 * kHour);  // a later airing of the same
  index.add("b", "Beta", "News", kNow + kHour, kNow + 2 * kHour);
  index.add("c", "Gamma", "Late Newsnight", kNow - 10, kNow + kHour);  // running
  index.add("c", "Gamma", "Business-news", kNow + kHour, kNow + 2 * kHour);
  index.add("d", "Delta", "Renewsed", kNow + kHour, kNow + 2 * kHour);
  index.add("d", "Delta", "Sport", kNow, kNow + kHour);

  std::vector<std::string> got;
  for (const ProgrammeHit& hit : index.search("NEWS", kNow, 10)) {
    got.push_back(hit.channel_key + " " + hit.title + (hit.live ? " live" : ""));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"c Late Newsnight live", "b News", "c Business-news", "a World News",
                                           "d Renewsed"}));
  EXPECT_EQ(index.search("news", kNow, 10)[3].start_ms, kNow + 2 * kHour) << "the next airing, not a later one";
  EXPECT_EQ(index.search("news", kNow, 2).size(), 2u);
  EXPECT_EQ(index.search("world   news", kNow, 10).size(), 1u) << "every word must appear";
  EXPECT_EQ(index.search("news world", kNow, 10).size(), 1u) << "in any order";
  EXPECT_TRUE(index.search("  ", kNow, 10).empty());
  EXPECT_TRUE(index.search("weather", kNow, 10).empty());
}

TEST(ProgrammeIndex, ReadsStoredRecordsAndRefusesBrokenOnes) {
  ChannelProgrammes programmes;
  programmes.add(kNow, kNow + kHour, "Évening News", "");
  programmes.add(kNow + kHour, kNow + 2 * kHour, "", "");
  ProgrammeIndex index;
  ASSERT_TRUE(index.add_channel_records("bbc1.uk", "BBC One", programme_records_json("bbc1.uk", programmes, 1)));
  const auto hits = index.search("evening", kNow, 5);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].channel_name, "BBC One");
  EXPECT_EQ(hits[0].title, "Évening News");
  EXPECT_TRUE(hits[0].live);
  EXPECT_EQ(hits[0].end_ms, kNow + kHour);
  EXPECT_EQ(index.programme_count(), 2u);

  for (std::string_view broken : {"{", "{}", R"([{"title":"x","start":"then","end":"2024-03-01T19:00:00Z"}])"}) {
    EXPECT_FALSE(index.add_channel_records("x", "X", broken)) << broken;
  }
  EXPECT_EQ(index.programme_count(), 2u) << "a broken list adds nothing";
}

}  // namespace
}  // namespace kestro::guide
