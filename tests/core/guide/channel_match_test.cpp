/*
 * Checks which playlist channel a guide channel is paired with, by which strategy, and when no
 * pairing may be made. The matcher tests build a GuideMatcher from a playlist and ask it with a
 * guide id and a display name; the answer is an index into that playlist, so the order of its rows
 * matters. The last test calls region_mismatch alone.
 */
#include "core/guide/channel_match.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace kestro::guide {
namespace {

// The cases below refer to these rows by index, so a new row belongs at the end.
const std::vector<PlaylistChannel> kPlaylist = {
    {"BBC One", "bbc1.uk"},                          // 0
    {"ITV HD", ""},                                  // 1
    {"Sky Sports Main Event", "skysports.main.uk"},  // 2
    {"Discovery", ""},                               // 3
    {"CNN International", "cnn.int"},                // 4
    {"US| ESPN", ""},                                // 5
    {"Eurosport 1", "eurosport1.de"},                // 6
    {"قناة", ""},                                    // 7: no name key at all
    {"Channel Five", "channel5.uk"},                 // 8
    {"Discovery", "disc.second"},                    // 9: same name key as 3
};

// A case names the strategy as well as the channel, so a change in their order shows even where
// the channel stays the same.
TEST(GuideMatcher, TakesTheFirstStrategyThatPlacesTheChannel) {
  const GuideMatcher matcher(kPlaylist);
  const struct {
    const char* id;
    const char* display_name;
    std::optional<std::size_t> channel;
    const char* strategy;
  } cases[] = {
      {"bbc1.uk", "Something Else", 0, "tvg-id"},
      {"x.y", "ITV HD", 1, "display-name-exact"},
      {"x.y", "discovery!", 9, "display-name-exact"},  // a later channel with the same key wins
      {"skysports.other", "Foo", 2, "domain-id"},
      {"eurosport.de", "Eurosport 1 DE", 6, "domain-name-partial"},
      {"zz", "Discovery Channel", 9, "display-name-partial"},  // ... and keeps the earlier one's place
      {"cnninternational", "", 4, "epg-id-name"},
      {"Channel5UK", "", 8, "alt-id"},
      {"ITV", "", 1, "alt-id"},          // the name without its quality word
      {"diskovery", "", 3, "phonetic"},  // the first channel of a sound is kept
      {"eurosport1hd", "", 6, "epg-id-partial"},
      {"channel5ukplus", "", 8, "alt-id-partial"},
      {"skysprtsmainevent", "", 2, "levenshtein"},
      {"zzzz.qq", "Nothing", std::nullopt, ""},
      {"...", "", std::nullopt, ""},  // no letters at all match nothing, not everything
  };
  for (const auto& c : cases) {
    const auto match = matcher.match(c.id, c.display_name);
    ASSERT_EQ(match.has_value(), c.channel.has_value()) << c.id;
    // Past this line both sides hold a value: the assertion above has ended the test where only
    // one did.
    if (!match) continue;
    EXPECT_EQ(match->channel, *c.channel) << c.id;
    EXPECT_STREQ(match->strategy, c.strategy) << c.id;
  }
}

// Without space and case the names have nine letters, so the limit is 2 edits. The display name is
// empty so that only the id can decide.
TEST(GuideMatcher, EditDistanceTakesTheClosestEarliestNameWithinAQuarterOfTheLength) {
  const std::vector<PlaylistChannel> playlist = {{"Alpha Beta", ""}, {"Alpha Betx", ""}, {"Alphx Bexa", ""}};
  const GuideMatcher matcher(playlist);
  EXPECT_EQ(matcher.match("alphabetz", "")->channel, 0u);    // distance 1 to both: the earlier
  EXPECT_EQ(matcher.match("alphxbexz", "")->channel, 2u);    // distance 1 to the last, 3 to the others
  EXPECT_FALSE(matcher.match("alpzzzeta", "").has_value());  // distance 3 > floor(9 / 4)
}

// The same table drives the interface's name rules, so the two cannot drift.
TEST(GuideMatcher, PairsNamesOnlyWhenTheirMarksAgree) {
  std::ifstream file(std::string(KESTRO_TEST_FIXTURES) + "/guide-name-pairs.json");
  const nlohmann::json table = nlohmann::json::parse(file);
  // An empty table would let the loop pass without checking a pair.
  ASSERT_FALSE(table["pairs"].empty());
  for (const auto& pair : table["pairs"]) {
    const std::vector<PlaylistChannel> playlist = {{pair["playlist"].get<std::string>(), ""}};
    const GuideMatcher matcher(playlist);
    const auto match = matcher.match(pair.value("id", ""), pair["guide"].get<std::string>());
    EXPECT_EQ(match.has_value(), pair["match"].get<bool>())
        << pair["guide"] << " / " << pair["playlist"] << ": " << pair["reason"] << (match ? match->strategy : "");
  }
}

// The first channel that looks alike does not settle it: "ITV London" passes over "ITV +1" at 3
// and lands on 4, while "ITV+1 HD" takes 3.
TEST(GuideMatcher, PassesOverAChannelWhoseMarksDisagreeForTheNextThatAgrees) {
  const std::vector<PlaylistChannel> playlist = {
      {"Network One", ""}, {"Network Two", ""}, {"Network Three", ""}, {"ITV +1", ""}, {"ITV", ""}};
  const GuideMatcher matcher(playlist);
  EXPECT_EQ(matcher.match("n3", "Network Three HD")->channel, 2u);
  EXPECT_EQ(matcher.match("itv.uk", "ITV London")->channel, 4u);
  EXPECT_EQ(matcher.match("x", "ITV+1 HD")->channel, 3u);
  EXPECT_FALSE(matcher.match("n4", "Network Four").has_value());
  EXPECT_TRUE(matcher.match("n1", "Network One")->exact);
  // A quality word that had to be set aside makes the match inexact.
  EXPECT_FALSE(matcher.match("n1", "Network One HD")->exact);
}

// The US mark may be a prefix or a word such as "USA" or "American", but not the "us" inside
// "Industry". A second mark, "|CA|", lifts the refusal for a .ca id, and an id without a region is
// not refused.
TEST(RegionRule, RefusesUsChannelsForAnotherRegionsGuide) {
  const struct {
    const char* name;
    const char* id;
    bool refused;
  } cases[] = {
      {"US| ESPN", "espn.ca", true},    {"US| ESPN", "espn", false},         {"US| ESPN", "espn.us", false},
      {"ESPN", "espn.ca", false},       {"USA Network", "usa.ca", true},     {"US| ESPN |CA|", "espn.ca", false},
      {"Industry News", "x.uk", false}, {"American Heroes", "ahc.uk", true}, {"US| ESPN", "ESPN.USA", false},
  };
  for (const auto& c : cases) EXPECT_EQ(region_mismatch(c.name, c.id), c.refused) << c.name << " / " << c.id;
}

}  // namespace
}  // namespace kestro::guide
