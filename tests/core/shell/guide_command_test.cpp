/*
 * Sends download_guide through the dispatcher with a guide served by the fake panel, then reads
 * epg_channels back with the select command. Both calls name the same database, so a row that
 * stored() returns was written by the download. The cases cover a good guide, plain and gzipped,
 * and one that cannot be fetched.
 */
#include <gtest/gtest.h>

#include "services_fixture.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::shell {
namespace {

using kestro::testing::FakePanel;
using nlohmann::json;
using testing::ServicesTest;

// The download of a guide through the real command table: over HTTP from the
// fake panel, into the guide database, with progress events.
class GuideCommandTest : public ServicesTest {
 protected:
  static constexpr const char* kDb = "sqlite:zozedivure_epg.db";
  FakePanel panel;

  // The three channels cover an id that matches the guide, a null id and a missing id key. The
  // last two channels come back in channelsWithoutGuide.
  json args(const std::string& custom) {
    return {{"playlistId", "p1"},
            {"database", kDb},
            {"passphrase", "guide-passphrase-for-tests-30c"},
            {"customUrl", custom},
            {"channels",
             json::array({{{"key", "3sat.de"}, {"name", "3sat"}, {"epgChannelId", "3sat.de"}, {"category", "DE"}},
                          {{"key", "42"}, {"name", "Das Erste HD"}, {"epgChannelId", nullptr}, {"category", "DE"}},
                          {{"key", "43"}, {"name", "Not In The Guide"}}})}};
  }
  json stored() {
    return ok("plugin:sql|select",
              {{"db", kDb},
               {"query", "SELECT channel_id, channel_name, program_count FROM epg_channels ORDER BY channel_id"},
               {"values", json::array()}});
  }
};

TEST_F(GuideCommandTest, StoresThePlacedChannelsOfAGuidePlainOrCompressed) {
  // The second round runs over the rows of the first, so one stored row also shows that a repeated
  // download adds no duplicates.
  for (const char* path : {"/xmltv.php", "/gzipfile/xmltv.php"}) {
    const json result = ok("download_guide", args(panel.url(path)));
    EXPECT_EQ(result["success"], true) << path << ": " << result.dump();
    EXPECT_EQ(result["channelsWithoutGuide"], json::array({"Das Erste HD", "Not In The Guide"})) << path;
    EXPECT_EQ(stored(), json::parse(R"([{"channel_id":"3sat.de","channel_name":"3sat","program_count":1}])")) << path;
  }
  const auto progress = events.payloads("guide_download_progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back()["phase"], "complete");
  EXPECT_EQ(progress.back()["message"], "Complete! 1 channels loaded");
  for (const json& p : progress) EXPECT_EQ(p["playlistId"], "p1") << p.dump();
}

TEST_F(GuideCommandTest, AGuideThatCannotBeHadKeepsTheStoredOne) {
  ASSERT_EQ(ok("download_guide", args(panel.url("/xmltv.php")))["success"], true);
  // A failed download is still a successful call: the reason is in the answer's error field, not
  // in the command's own error.
  const json result = ok("download_guide", args(panel.url("/status/404/xmltv.php")));
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["error"], "All EPG sources failed after retry: HTTP 404");
  EXPECT_EQ(stored().size(), 1u);
}

}  // namespace
}  // namespace kestro::shell
