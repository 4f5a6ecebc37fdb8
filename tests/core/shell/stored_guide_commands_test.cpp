/*
 * Checks that stored programme guides can be searched and read back through the command table.
 * store() writes rows the way a download does, by turning programmes into JSON records,
 * enciphering them and putting them into the guide database through the fixture's SQL facility.
 * The commands then decipher the rows with the passphrase sent along in each request. The tests
 * share one fixed time, so results do not depend on the clock, and they keep two playlists to show
 * that answers do not mix them.
 */
#include <gtest/gtest.h>

#include "core/guide/programme_records.h"
#include "core/guide/stored_cipher.h"
#include "core/shell/services/guide_row_store.h"
#include "services_fixture.h"

namespace kestro::shell {
namespace {

using nlohmann::json;
using testing::ServicesTest;

constexpr std::int64_t kHour = 3600000;
// Milliseconds since 1970, equal to 2024-03-01T19:00:00Z, the text that the read test expects.
constexpr std::int64_t kNow = 1709319600000;

// Reads and searches through the real command table over guide rows as the
// guide download stores them: enciphered per channel in the guide database.
class StoredGuideTest : public ServicesTest {
 protected:
  static constexpr const char* kDb = "sqlite:zozedivure_epg.db";
  static constexpr const char* kPassphrase = "guide-passphrase-for-tests-30c";

  // Stores one channel of one playlist. The shows are pairs of start time and title, and each ends
  // an hour after it starts.
  void store(const std::string& playlist, const std::string& key, const std::string& name,
             std::initializer_list<std::pair<std::int64_t, const char*>> shows, std::int64_t at) {
    guide::ChannelProgrammes programmes;
    for (const auto& [start, title] : shows) programmes.add(start, start + kHour, title, "");
    const auto sealed = guide::encipher_for_storage(guide::programme_records_json(key, programmes, at), kPassphrase);
    ASSERT_TRUE(sealed);
    sql::GuideRowStore rows(*services.sql, kDb);
    // Storing a second channel leaves the first one of the playlist in place, which the tests with
    // two stores for "p1" rely on.
    ASSERT_TRUE(rows.replace(playlist, {{key, name, "", sealed.value(), programmes.list.size()}}, false, at));
  }
  // Sends kNow as the current time, which decides whether a hit is marked live.
  json search(const std::string& playlist, const std::string& text, const char* passphrase = kPassphrase) {
    return ok(
        "search_programmes",
        {{"playlistId", playlist}, {"database", kDb}, {"passphrase", passphrase}, {"query", text}, {"now", kNow}});
  }
  static std::vector<std::string> titles(const json& hits) {
    std::vector<std::string> out;
    for (const json& hit : hits)
      out.push_back(hit["channelName"].get<std::string>() + ": " + hit["title"].get<std::string>());
    return out;
  }
};

TEST_F(StoredGuideTest, FindsTheStoredProgrammesOfThePlaylistAndFollowsTheirChanges) {
  EXPECT_EQ(search("p1", "news"), json::array()) << "no guide yet";
  // Evening News began 10 ms before kNow and is therefore live, while Film does not match the
  // query. The row for "p2" matches but belongs to another playlist.
  store("p1", "bbc1.uk", "BBC One", {{kNow - 10, "Evening News"}, {kNow + kHour, "Film"}}, 1);
  store("p2", "itv.uk", "ITV", {{kNow, "News at Ten"}}, 1);

  // The capitals check that case is ignored: NEWS has to find "Evening News".
  const json hits = search("p1", "NEWS");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0], json({{"channelKey", "bbc1.uk"},
                           {"channelName", "BBC One"},
                           {"title", "Evening News"},
                           {"start", kNow - 10},
                           {"end", kNow - 10 + kHour},
                           {"live", true}}));

  // A new download of another channel is seen at the next search; so is a cleared guide.
  store("p1", "101", "Channel 4", {{kNow + 2 * kHour, "Channel 4 News"}}, 2);
  EXPECT_EQ(titles(search("p1", "news")),
            (std::vector<std::string>{"BBC One: Evening News", "Channel 4: Channel 4 News"}));
  // The rows are deleted with a plain SQL command and not through the guide store, so the search
  // has to notice changes that it was not told about.
  ok("plugin:sql|execute",
     {{"db", kDb}, {"query", "DELETE FROM epg_channels WHERE playlist_id = $1"}, {"values", {"p1"}}});
  EXPECT_EQ(search("p1", "news"), json::array());
  EXPECT_EQ(titles(search("p2", "news")), (std::vector<std::string>{"ITV: News at Ten"}));
}

TEST_F(StoredGuideTest, UnreadableRowsAreSkippedAndDatabaseNamesChecked) {
  store("p1", "bbc1.uk", "BBC One", {{kNow, "Evening News"}}, 1);
  // The wrong passphrase comes first on purpose. If its empty result were kept for the playlist,
  // the next search with the right one would find nothing.
  EXPECT_EQ(search("p1", "news", "another passphrase"), json::array());
  EXPECT_EQ(search("p1", "news").size(), 1u) << "an index of unreadable rows is not kept for the right passphrase";
  EXPECT_EQ(error("search_programmes",
                  {{"playlistId", "p1"}, {"database", "sqlite:../escape.db"}, {"passphrase", "x"}, {"query", "news"}}),
            "invalid database name \"sqlite:../escape.db\": expected \"sqlite:\" followed by a file name without "
            "folders");
}

TEST_F(StoredGuideTest, ReadsTheListsOfSomeOrAllChannelsDecipheredInOneAnswer) {
  EXPECT_EQ(ok("read_guide", {{"playlistId", "p1"}, {"database", kDb}, {"passphrase", kPassphrase}}), json::object())
      << "no guide yet";
  store("p1", "bbc1.uk", "BBC One", {{kNow, "Evening News"}}, 1);
  // The quotes in this key must be escaped in the answer, or the JSON would not parse and the
  // lookup below would fail.
  store("p1", "Sky \"One\"", "Sky One", {{kNow, "Film"}, {kNow + kHour, "Late Film"}}, 1);
  store("p2", "itv.uk", "ITV", {{kNow, "News at Ten"}}, 1);

  const json all = ok("read_guide", {{"playlistId", "p1"}, {"database", kDb}, {"passphrase", kPassphrase}});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all["bbc1.uk"][0]["title"], "Evening News");
  // The start goes in as a number of milliseconds and comes out as ISO text in UTC.
  EXPECT_EQ(all["bbc1.uk"][0]["start"], "2024-03-01T19:00:00.000Z");
  EXPECT_EQ(all["Sky \"One\""].size(), 2u);

  // Of the three keys, "itv.uk" is stored under the other playlist and "missing" nowhere. Both are
  // left out without an error, so one entry remains.
  const json some = ok("read_guide", {{"playlistId", "p1"},
                                      {"database", kDb},
                                      {"passphrase", kPassphrase},
                                      {"keys", {"Sky \"One\"", "itv.uk", "missing"}}});
  EXPECT_EQ(some.size(), 1u) << some.dump();
  EXPECT_TRUE(some.contains("Sky \"One\""));

  EXPECT_EQ(ok("read_guide", {{"playlistId", "p1"}, {"database", kDb}, {"passphrase", "another passphrase"}}),
            json::object())
      << "rows that cannot be deciphered are left out";
  // A single text is refused and not taken as a list of one key.
  EXPECT_EQ(error("read_guide", {{"playlistId", "p1"}, {"database", kDb}, {"passphrase", kPassphrase}, {"keys", "x"}}),
            "keys: expected a list of channel keys");
}

}  // namespace
}  // namespace kestro::shell
