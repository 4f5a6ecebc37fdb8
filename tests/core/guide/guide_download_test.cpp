#include "core/guide/guide_download.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/guide/stored_cipher.h"
#include "tests/core/guide/gzip_text.h"

namespace kestro::guide {
namespace {

constexpr std::int64_t kNow = 1709316000000;  // 2024-03-01 18:00 UTC
constexpr const char* kPassphrase = "guide-passphrase-for-tests-30c";

std::string guide(const std::vector<std::pair<std::string, std::string>>& channels, const std::string& title) {
  std::string xml = "<?xml version=\"1.0\"?><tv>";
  for (const auto& [id, name] : channels)
    xml += "<channel id=\"" + id + "\"><display-name>" + name + "</display-name></channel>";
  for (const auto& [id, name] : channels) {
    xml += "<programme start=\"20240301180000 +0000\" stop=\"20240301190000 +0000\" channel=\"" + id + "\"><title>" +
           title + "</title></programme>";
  }
  return xml + "</tv>";
}

using testing::gzip;

struct FakeSource : GuideSource {
  std::map<std::string, std::vector<Result<std::string>>> answers;  // per address, one per attempt (the last repeats)
  std::vector<std::string> fetched;
  std::vector<std::chrono::milliseconds> pauses;
  std::function<void()> during;  // runs while a body streams

  Status fetch(const std::string& address, const std::function<bool(std::string_view)>& piece) override {
    const std::size_t attempt = std::count(fetched.begin(), fetched.end(), address);
    fetched.push_back(address);
    const auto found = answers.find(address);
    if (found == answers.end()) return fail("Could not connect to server");
    const auto& answer = found->second[std::min(attempt, found->second.size() - 1)];
    if (!answer) return fail(answer.error());
    const std::string& body = answer.value();
    for (std::size_t at = 0; at < body.size(); at += 7) {
      if (during && at > body.size() / 2) during();
      if (!piece(std::string_view(body).substr(at, 7))) return fail("aborted");
    }
    return ok_status();
  }
  void pause(std::chrono::milliseconds d) override { pauses.push_back(d); }
};

struct FakeStore : GuideRowStore {
  std::vector<GuideRow> rows;
  int calls = 0;
  std::optional<std::string> refuse;
  Status replace(const std::string& playlist_id, const std::vector<GuideRow>& r, bool clear_old,
                 std::int64_t) override {
    ++calls;
    EXPECT_EQ(playlist_id, "p1");
    EXPECT_TRUE(clear_old);
    if (refuse) return fail(*refuse);
    rows = r;
    return ok_status();
  }
};

GuideDownloadRequest request() {
  GuideDownloadRequest r;
  r.playlist_id = "p1";
  r.channels = {{"bbc1.uk", "BBC One", "bbc1.uk", "UK"}, {"101", "ITV HD", "", "UK"}, {"102", "Film4", "", "Films"}};
  r.passphrase = kPassphrase;
  r.now_ms = kNow;
  return r;
}

struct Outcome {
  GuideDownloadResult result;
  std::vector<GuideProgress> progress;
};

Outcome run(
    const GuideDownloadRequest& r, FakeSource& source, FakeStore& store,
    std::function<bool()> cancelled = [] { return false; }) {
  Outcome out;
  out.result = download_guide(
      r, source, store, [&](const GuideProgress& p) { out.progress.push_back(p); }, cancelled);
  return out;
}

std::vector<std::string> messages(const Outcome& run) {
  std::vector<std::string> m;
  for (const auto& p : run.progress) m.push_back(std::to_string(p.percentage) + " " + p.message);
  return m;
}

TEST(GuideDownload, PlacesChannelsAndStoresOneEncipheredRowEach) {
  FakeSource source;
  const std::string body = guide({{"bbc1.uk", "BBC 1"}, {"itv.uk", "ITV"}, {"cnn.us", "CNN"}}, "News");
  source.answers["http://guide/a.xml.gz"] = {gzip(body)};
  FakeStore store;
  auto r = request();
  r.custom_address = "http://guide/a.xml.gz";
  r.provider_address = "http://panel/xmltv.php?username=u&password=p";
  const Outcome result = run(r, source, store);
  ASSERT_TRUE(result.result.success) << result.result.error;
  EXPECT_EQ(source.fetched, std::vector<std::string>{"http://guide/a.xml.gz"});  // the provider is not asked
  EXPECT_EQ(result.result.total_channels, 3u);
  EXPECT_EQ(result.result.success_count, 2u);
  EXPECT_EQ(result.result.error_count, 1u);
  EXPECT_EQ(result.result.unplaced, std::vector<std::string>{"CNN"});
  EXPECT_EQ(result.result.channels_without_guide, std::vector<std::string>{"Film4"});
  EXPECT_EQ(result.result.strategies, (std::map<std::string, std::size_t>{{"tvg-id", 1}, {"domain-name-partial", 1}}));
  EXPECT_EQ(messages(result),
            (std::vector<std::string>{"10 Downloading XMLTV EPG data...", "5 Downloading from custom EPG URL...",
                                      "30 Parsing XMLTV data...", "50 Loading channel list...", "70 Saving EPG data...",
                                      "95 Saving 2 channels to database...", "100 Complete! 2 channels loaded"}));
  ASSERT_EQ(store.rows.size(), 2u);
  EXPECT_EQ(store.rows[0].channel_key, "bbc1.uk");
  EXPECT_EQ(store.rows[1].channel_key, "101");
  EXPECT_EQ(store.rows[1].channel_name, "ITV HD");
  EXPECT_EQ(store.rows[1].categories, "UK");
  EXPECT_EQ(store.rows[1].program_count, 1u);
  const auto records = nlohmann::json::parse(decipher_from_storage(store.rows[1].encrypted_data, kPassphrase).value());
  EXPECT_EQ(records[0]["id"], "101-1709316000000");
  EXPECT_EQ(records[0]["channelId"], "101");
  EXPECT_EQ(records[0]["title"], "News");
  EXPECT_EQ(records[0]["start"], "2024-03-01T18:00:00.000Z");
}

TEST(GuideDownload, TriesAnEmptyCustomGuideTwiceThenTheProvider) {
  FakeSource source;
  source.answers["http://guide/empty"] = {std::string("<tv></tv>")};
  source.answers["http://panel/xmltv.php"] = {guide({{"itv", "ITV"}}, "From the panel")};
  FakeStore store;
  auto r = request();
  r.custom_address = "http://guide/empty";
  r.provider_address = "http://panel/xmltv.php";
  const Outcome result = run(r, source, store);
  ASSERT_TRUE(result.result.success) << result.result.error;
  EXPECT_EQ(source.fetched,
            (std::vector<std::string>{"http://guide/empty", "http://guide/empty", "http://panel/xmltv.php"}));
  EXPECT_EQ(source.pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2000)});
  EXPECT_EQ(messages(result)[2], "5 Downloading from custom EPG URL (Retry 1/1)...");
  EXPECT_EQ(store.rows.size(), 1u);
}

TEST(GuideDownload, AnAdditionalGuideWinsForTheChannelsItCarries) {
  FakeSource source;
  source.answers["http://a"] = {guide({{"bbc1.uk", "BBC 1"}, {"itv", "ITV"}}, "From A")};
  source.answers["http://b"] = {guide({{"bbc1.uk", "BBC 1"}}, "From B")};
  FakeStore store;
  auto r = request();
  r.custom_address = "http://a";
  r.additional_addresses = {"http://b"};
  ASSERT_TRUE(run(r, source, store).result.success);
  ASSERT_EQ(store.rows.size(), 2u);
  auto title = [&](std::size_t row) {
    return nlohmann::json::parse(
        decipher_from_storage(store.rows[row].encrypted_data, kPassphrase).value())[0]["title"];
  };
  EXPECT_EQ(title(0), "From B");
  EXPECT_EQ(title(1), "From A");
}

TEST(GuideDownload, FailuresKeepThePreviousGuide) {
  const struct {
    const char* name;
    std::vector<Result<std::string>> answers;
    std::optional<std::string> store_refuses;
    bool cancel;
    std::string error;
  } cases[] = {
      {"every source fails", {fail("HTTP 404")}, std::nullopt, false, "All EPG sources failed after retry: HTTP 404"},
      {"a cut gzip guide",
       {gzip(guide({{"itv", "ITV"}}, "x")).substr(0, 40)},
       std::nullopt,
       false,
       "All EPG sources failed after retry: The guide could not be read: the guide was cut short"},
      {"cancelled while downloading", {guide({{"itv", "ITV"}}, "x")}, std::nullopt, true, "Download cancelled by user"},
      {"the store refuses", {guide({{"itv", "ITV"}}, "x")}, "database is locked", false, "database is locked"},
  };
  for (const auto& c : cases) {
    FakeSource source;
    source.answers["http://a"] = c.answers;
    bool cancel = false;
    if (c.cancel) source.during = [&] { cancel = true; };
    FakeStore store;
    store.refuse = c.store_refuses;
    auto r = request();
    r.custom_address = "http://a";
    const Outcome result = run(r, source, store, [&] { return cancel; });
    EXPECT_FALSE(result.result.success) << c.name;
    EXPECT_EQ(result.result.error, c.error) << c.name;
    EXPECT_TRUE(store.rows.empty()) << c.name;
    EXPECT_EQ(result.progress.back().phase, "error") << c.name;
    EXPECT_EQ(result.progress.back().message, "Download failed: " + c.error) << c.name;
  }
}

}  // namespace
}  // namespace kestro::guide
