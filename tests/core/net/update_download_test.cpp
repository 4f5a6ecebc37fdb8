/*
 * Checks the part of the updater that fetches a file into a folder, without any signature check.
 * Each case points download_update_file at a fake panel path or an unreachable address, then looks
 * at the returned target or error text, the file on disk and the recorded progress events. The
 * panel is shared by the suite, while the event recorder and the download folder are new for each
 * test.
 */
#include "core/net/update_download.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/core/command_harness.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::net {
namespace {

using nlohmann::json;
using testing::CommandHarness;
using testing::FakePanel;
namespace fs = std::filesystem;

class UpdateDownloadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { panel = new FakePanel(); }
  static void TearDownTestSuite() { delete panel; }
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kestro_update_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The file part of download_update, answered as the interface reads it.
  CommandHarness::Answer download(const std::string& url, const fs::path& folder) {
    auto outcome = download_update_file(url, folder, events);
    CommandHarness::Answer answer;
    answer.ok = outcome.ok();
    if (outcome) {
      // The success value is a variant, and std::get throws if it holds anything but json.
      answer.value = std::get<json>(outcome.value());
    } else {
      answer.error = outcome.error();
    }
    return answer;
  }

  static FakePanel* panel;
  testing::RecordingEvents events;
  fs::path dir;
};
FakePanel* UpdateDownloadTest::panel = nullptr;

TEST_F(UpdateDownloadTest, WritesTheFileWithPercentagesAndAFinalHundred) {
  // The folder holds the latest installer only.
  const auto older = (dir / "KestroIPT_1.0_Intel.dmg").string();
  std::ofstream(older) << "an older installer";
  auto answer = download(panel->url("/slow/2000/bytes/3145728"), dir);
  ASSERT_TRUE(answer.ok) << answer.error;
  // The file takes its name from the last segment of the address, here the byte count.
  const auto target = (dir / "3145728").string();
  EXPECT_EQ(answer.value, target);
  EXPECT_FALSE(fs::exists(older));
  EXPECT_EQ(fs::file_size(target), 3145728u);
  const auto events = this->events.payloads("download_progress");
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.back(), 100);
  // Starting at -1 lets 0 pass as the first report. Growth is strict, so no percentage is sent
  // twice, and the loop leaves out the last event because 100 is kept for the finished file.
  int previous = -1;
  for (std::size_t i = 0; i + 1 < events.size(); ++i) {
    const int p = events[i].get<int>();
    EXPECT_GT(p, previous);
    EXPECT_LT(p, 100);
    previous = p;
  }
}

TEST_F(UpdateDownloadTest, WithoutALengthOnlyTheFinalHundred) {
  const auto target = (dir / "1048576").string();
  auto answer = download(panel->url("/nolength/slow/1200/bytes/1048576"), dir);
  ASSERT_TRUE(answer.ok) << answer.error;
  // Without a total size no share can be worked out, so nothing is reported until the end.
  EXPECT_EQ(events.payloads("download_progress"), std::vector<json>{100});
  EXPECT_EQ(fs::file_size(target), 1048576u);
}

TEST_F(UpdateDownloadTest, FailureTexts) {
  // A folder that cannot be made: a plain file stands in its way.
  std::ofstream(dir / "taken") << "a file";
  struct Case {
    std::string url;
    fs::path folder;
    std::string starts_with;
  };
  const std::vector<Case> cases = {
      {panel->url("/nothing.dmg"), dir, "HTTP 404 Not Found"},
      {panel->url("/status/503/bytes/10"), dir, "HTTP 503 Service Unavailable"},
      {"http://127.0.0.1:1/u.dmg", dir, "Request failed: "},
      {"ftp://127.0.0.1/u.dmg", dir, "Request failed: "},
      {panel->url("/bytes/10"), dir / "taken" / "updates", "Failed to create file: "},
      {panel->url("/truncate/bytes/100000"), dir, "Stream error: "},
  };
  for (const auto& c : cases) {
    auto answer = download(c.url, c.folder);
    ASSERT_FALSE(answer.ok) << c.url;
    EXPECT_EQ(answer.error.rfind(c.starts_with, 0), 0u) << answer.error;
    // Prefixes that end in a space are followed by details from the system or a library, which may
    // differ between machines. The others are complete messages and are compared in full.
    if (c.starts_with.back() != ' ') {
      EXPECT_EQ(answer.error, c.starts_with);
    }
  }
  // Even the truncated download, which did receive data, must not have reported progress.
  EXPECT_TRUE(events.payloads("download_progress").empty());
}

TEST(DownloadPercent, RoundsDownAndNeedsALength) {
  // 999 of 1000 is 99.9 and gives 99, so 100 cannot appear before the last byte. More bytes than
  // announced stay at 100, and a length of 0 counts as unknown.
  EXPECT_EQ(download_percent(999, 1000), 99);
  EXPECT_EQ(download_percent(0, 1000), 0);
  EXPECT_EQ(download_percent(1500, 1000), 100);
  EXPECT_EQ(download_percent(10, 0), std::nullopt);
  EXPECT_EQ(download_percent(10, std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace kestro::net
