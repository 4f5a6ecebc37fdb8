/*
 * Exercises GuideRowStore on a real SQLite database in a temporary folder, reading the rows back
 * with plain SQL rather than through the store. The tests fix three rules: a row's id is the
 * playlist id and channel id joined by an underscore, clearing touches one playlist only, and a
 * failed replace leaves the old guide whole.
 */
#include "core/shell/services/guide_row_store.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestro::shell::sql {
namespace {

using nlohmann::json;

class GuideRowStoreTest : public ::testing::Test {
 protected:
  static constexpr const char* kDb = "sqlite:zozedivure_epg.db";
  // The fixture's address in the name keeps apart the folders of fixtures that are alive together.
  // The members depend on their order: sql is built from folder, and store from sql.
  std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                 ("guide-rows-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  SqlFacility sql{folder};
  GuideRowStore store{sql, kDb};

  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override {
    // Closed before the folder goes, so that no database file is deleted while still open.
    sql.close(std::nullopt);
    std::filesystem::remove_all(folder);
  }
  json rows(const std::string& playlist) {
    return sql
        .select(kDb,
                "SELECT id, channel_id, channel_name, categories, encrypted_data, program_count, cached_at "
                "FROM epg_channels WHERE playlist_id = ?1 ORDER BY id",
                json::array({playlist}))
        .value();
  }
};

TEST_F(GuideRowStoreTest, WritesOneRowPerChannelAndReplacesTheOldGuide) {
  ASSERT_TRUE(store.replace("p1", {{"old", "Old", "News", "enc-old", 1}}, true, 10));
  ASSERT_TRUE(store.replace("p2", {{"other", "Other", "", "enc-other", 2}}, true, 10));
  ASSERT_TRUE(
      store.replace("p1", {{"bbc1.uk", "BBC One", "UK", "enc-1", 3}, {"101", "ITV", "UK", "enc-2", 4}}, true, 20));
  // Rows come sorted by id, not in the order written: p1_101 precedes p1_bbc1.uk because the digit
  // 1 sorts before b.
  EXPECT_EQ(rows("p1"), json::parse(R"([
    {"id":"p1_101","channel_id":"101","channel_name":"ITV","categories":"UK","encrypted_data":"enc-2","program_count":4,"cached_at":20},
    {"id":"p1_bbc1.uk","channel_id":"bbc1.uk","channel_name":"BBC One","categories":"UK","encrypted_data":"enc-1","program_count":3,"cached_at":20}
  ])"));
  EXPECT_EQ(rows("p2").size(), 1u);  // another playlist's guide is left alone
  // Without clearing, rows are added and replaced by key.
  ASSERT_TRUE(store.replace("p1", {{"101", "ITV", "UK", "enc-3", 5}}, false, 30));
  EXPECT_EQ(rows("p1").size(), 2u);
  EXPECT_EQ(rows("p1")[0]["encrypted_data"], "enc-3");
}

TEST_F(GuideRowStoreTest, AFailedWriteKeepsThePreviousGuide) {
  ASSERT_TRUE(store.replace("p1", {{"old", "Old", "News", "enc-old", 1}}, true, 10));
  // ABORT undoes only the failing statement, so "old" can be the sole row afterwards only if
  // clearing and inserting succeed or fail as one. The good channel stands first in the list,
  // ahead of the one the trigger refuses.
  ASSERT_TRUE(sql.execute(kDb,
                          "CREATE TRIGGER refuse BEFORE INSERT ON epg_channels WHEN NEW.channel_id = 'boom' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                          json::array()));
  const Status saved = store.replace("p1", {{"fine", "Fine", "", "enc", 1}, {"boom", "Boom", "", "enc", 1}}, true, 20);
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "refused");
  ASSERT_EQ(rows("p1").size(), 1u);
  EXPECT_EQ(rows("p1")[0]["channel_id"], "old");
}

}  // namespace
}  // namespace kestro::shell::sql
