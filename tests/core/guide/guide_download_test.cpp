/*
 * Runs download_guide from start to end against a fake source and a fake store, so neither network
 * nor database plays a part. A test fills the source's answers by address, adjusts the request,
 * calls run() and then looks at the result, the progress reports, the addresses fetched and the
 * rows stored. Rows hold enciphered text, opened again with the passphrase the request carried.
 * The time is fixed at kNow, and pauses are noted instead of waited for.
 */
#include "core/guide/guide_download.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/guide/stored_cipher.h"
#include "tests/core/guide/gzip_text.h"

namespace kestro::guide {
namespace {

constexpr std::int64_t kNow = 1709316000000;  // 2024-03-01 18:00 UTC
constexpr const char* kPassphrase = "guide-passphrase-for-tests-30c";

// Writes the channels first, then one programme each, all in the hour from kNow. The shared title
// can name the source, so a stored row tells which guide it came from. Nothing is escaped.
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

// Answers from memory and keeps a record of addresses and pauses. A listed address needs at least
// one answer, as the index is bounded by size() - 1; an address not listed fails like a server
// that is down.
struct FakeSource : GuideSource {
  std::map<std::string, std::vector<Result<std::string>>> answers;  // per address, one per attempt (the last repeats)
  std::vector<std::string> fetched;
  std::vector<std::chrono::milliseconds> pauses;
  std::function<void()> during;  // runs while a body streams
  bool announce = false;         // whether the body's size is told
  std::optional<std::uint64_t> size;

  Status fetch(const std::string& address, const std::function<bool(std::string_view)>& piece) override {
    // Counted before this call is added, so the first fetch of an address reads answer 0. With two
    // answers, a third fetch still reads index 1.
    const std::size_t attempt = std::count(fetched.begin(), fetched.end(), address);
    fetched.push_back(address);
    const auto found = answers.find(address);
    if (found == answers.end()) return fail("Could not connect to server");
    const auto& answer = found->second[std::min(attempt, found->second.size() - 1)];
    if (!answer) return fail(answer.error());
    const std::string& body = answer.value();
    if (announce) size = body.size();
    // Seven bytes at a time cuts through tags and compressed data, so the reading has to carry its
    // state from piece to piece.
    for (std::size_t at = 0; at < body.size(); at += 7) {
      // Runs before each piece past the middle, so it may run many times and must bear that.
      if (during && at > body.size() / 2) during();
      // A refused piece ends the fetch with an error of its own; the cancelled case below expects
      // that this text does not reach the result.
      if (!piece(std::string_view(body).substr(at, 7))) return fail("aborted");
    }
    return ok_status();
  }
  // Only noted, so the two seconds between attempts cost the tests no time.
  void pause(std::chrono::milliseconds d) override { pauses.push_back(d); }
  std::optional<std::uint64_t> announced_size() const override { return size; }
};

// Counts a call before refusing it, and a refused call leaves `rows` as they were. An accepted one
// replaces them whole, so the rows seen are those of the last accepted call.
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

// Sets no address; each test adds its own. A channel is given as key, name, guide id and category:
// BBC One can be found by its guide id, ITV HD has none and depends on its name, and no guide here
// has a channel named Film4.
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

// The steps' messages, without the reports of bytes received.
std::vector<std::string> messages(const Outcome& run) {
  std::vector<std::string> m;
  for (const auto& p : run.progress) {
    // Reports made while a body streams carry a byte count above zero and are left out, as their
    // number follows the body's length.
    if (p.bytes_received == 0) m.push_back(std::to_string(p.percentage) + " " + p.message);
  }
  return m;
}

// Only the first record's title: the guides here give a row one programme.
std::string title_in(const GuideRow& row) {
  return nlohmann::json::parse(decipher_from_storage(row.encrypted_data, kPassphrase).value())[0]["title"];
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
  // CNN is in the guide but not in the playlist, Film4 the other way round; each side is reported
  // on its own.
  EXPECT_EQ(result.result.unplaced, std::vector<std::string>{"CNN"});
  EXPECT_EQ(result.result.channels_without_guide, std::vector<std::string>{"Film4"});
  // bbc1.uk equals the playlist's guide id, while "ITV" has to be found in "ITV HD" by a looser
  // rule.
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
  // The id joins the playlist's key, not the guide's "itv.uk", with the start in milliseconds,
  // here kNow.
  EXPECT_EQ(records[0]["id"], "101-1709316000000");
  EXPECT_EQ(records[0]["channelId"], "101");
  EXPECT_EQ(records[0]["title"], "News");
  EXPECT_EQ(records[0]["start"], "2024-03-01T18:00:00.000Z");
}

TEST(GuideDownload, TriesAnEmptyCustomGuideTwiceThenTheProvider) {
  FakeSource source;
  // Downloads well but holds nothing, and is treated like a failed fetch: one retry, then the
  // provider.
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
  // One pause for three fetches: between the two attempts, not before turning to the provider.
  EXPECT_EQ(source.pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2000)});
  EXPECT_EQ(messages(result)[2], "5 Downloading from custom EPG URL (Retry 1/1)...");
  EXPECT_EQ(store.rows.size(), 1u);
}

TEST(GuideDownload, ACustomAddressThatFailsOnceIsReadOnItsSecondAttempt) {
  FakeSource source;
  source.answers["http://guide/flaky"] = {fail("HTTP 503"), guide({{"itv", "ITV"}}, "From the custom guide")};
  // On offer but not to be fetched; its title would show in the stored row if it were.
  source.answers["http://panel/xmltv.php"] = {guide({{"itv", "ITV"}}, "From the panel")};
  FakeStore store;
  auto r = request();
  r.custom_address = "http://guide/flaky";
  r.provider_address = "http://panel/xmltv.php";
  ASSERT_TRUE(run(r, source, store).result.success);
  EXPECT_EQ(source.fetched, (std::vector<std::string>{"http://guide/flaky", "http://guide/flaky"}));
  EXPECT_EQ(source.pauses, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(2000)});
  ASSERT_EQ(store.rows.size(), 1u);
  EXPECT_EQ(title_in(store.rows[0]), "From the custom guide");
}

// A guide that downloads fine but has nothing to show is no guide: the
// provider's is asked, and without one the stored guide stays.
TEST(GuideDownload, AGuideWithoutProgrammesIsNeverStored) {
  const std::string channels_only =
      R"(<?xml version="1.0"?><tv><channel id="itv"><display-name>ITV</display-name></channel></tv>)";
  const std::string all_later =
      R"(<?xml version="1.0"?><tv><channel id="itv"><display-name>ITV</display-name></channel>)"
      R"(<programme start="20240310180000 +0000" stop="20240310190000 +0000" channel="itv"><title>Later</title></programme></tv>)";
  const struct {
    const char* name;
    std::string custom;
    std::optional<std::string> provider;
    bool stored;
  } cases[] = {
      {"only channels, then the provider's guide", channels_only, guide({{"itv", "ITV"}}, "From the panel"), true},
      {"every programme after the kept days, then the provider's", all_later, guide({{"itv", "ITV"}}, "From the panel"),
       true},
      {"only channels and no provider", channels_only, std::nullopt, false},
      {"the provider's guide has only channels too", channels_only, channels_only, false},
  };
  for (const auto& c : cases) {
    FakeSource source;
    source.answers["http://guide/custom"] = {c.custom};
    if (c.provider) source.answers["http://panel/xmltv.php"] = {*c.provider};
    FakeStore store;
    auto r = request();
    r.custom_address = "http://guide/custom";
    if (c.provider) r.provider_address = "http://panel/xmltv.php";
    const Outcome result = run(r, source, store);
    EXPECT_EQ(result.result.success, c.stored) << c.name;
    EXPECT_EQ(std::count(source.fetched.begin(), source.fetched.end(), "http://guide/custom"), 2) << c.name;
    if (!c.stored) {
      // The calls are counted because empty rows would prove nothing: replace() with no rows would
      // leave them empty too.
      EXPECT_EQ(store.calls, 0) << c.name;
      EXPECT_EQ(result.result.category, "Download") << c.name;
      continue;
    }
    ASSERT_EQ(store.rows.size(), 1u) << c.name;
    EXPECT_EQ(title_in(store.rows[0]), "From the panel") << c.name;
  }
}

TEST(GuideDownload, AUsChannelNeverTakesAnotherRegionsGuide) {
  FakeSource source;
  source.answers["http://guide/ca"] = {guide({{"sportsone.ca", "Sports One"}}, "Canadian")};
  source.answers["http://guide/us"] = {guide({{"sportsone.us", "Sports One"}}, "American")};
  auto r = request();
  r.channels = {{"201", "US| Sports One", "", "Sports"}};
  r.custom_address = "http://guide/ca";
  FakeStore store;
  const Outcome canadian = run(r, source, store);
  // A guide with programmes but no channel to place them on still counts as a success, unlike one
  // without programmes.
  ASSERT_TRUE(canadian.result.success);
  EXPECT_TRUE(store.rows.empty());
  EXPECT_EQ(canadian.result.unplaced, std::vector<std::string>{"Sports One"});
  EXPECT_EQ(canadian.result.channels_without_guide, std::vector<std::string>{"US| Sports One"});
  // Same request and store with only the address changed. The first run left no rows, so the one
  // found now is from this guide.
  r.custom_address = "http://guide/us";
  ASSERT_TRUE(run(r, source, store).result.success);
  ASSERT_EQ(store.rows.size(), 1u);
  EXPECT_EQ(title_in(store.rows[0]), "American");
}

// "Network One HD" of the guide comes after "Network One": placed by a looser
// rule on the same playlist channel, it must not replace the exact match.
TEST(GuideDownload, AChannelPlacedExactlyKeepsItsOwnGuide) {
  const std::string body =
      R"(<?xml version="1.0"?><tv><channel id="n1"><display-name>Network One</display-name></channel>)"
      R"(<channel id="n1hd"><display-name>Network One HD</display-name></channel>)"
      R"(<programme start="20240301180000 +0000" stop="20240301190000 +0000" channel="n1"><title>Own</title></programme>)"
      R"(<programme start="20240301180000 +0000" stop="20240301190000 +0000" channel="n1hd"><title>Other</title></programme></tv>)";
  FakeSource source;
  source.answers["http://guide/a"] = {body};
  auto r = request();
  // The second channel gives "Network One HD" another place to land wrongly; the single row shows
  // that it took neither.
  r.channels = {{"301", "Network One", "", "Ents"}, {"303", "Network Three", "", "Ents"}};
  r.custom_address = "http://guide/a";
  FakeStore store;
  const Outcome result = run(r, source, store);
  ASSERT_TRUE(result.result.success);
  ASSERT_EQ(store.rows.size(), 1u);
  EXPECT_EQ(store.rows[0].channel_key, "301");
  EXPECT_EQ(title_in(store.rows[0]), "Own");
  // Having lost its place to the exact match, the guide's channel is listed as unplaced.
  EXPECT_EQ(result.result.unplaced, std::vector<std::string>{"Network One HD"});
}

TEST(GuideDownload, ReportsTheBytesOfAStreamingGuideAsTheyArrive) {
  std::vector<std::pair<std::string, std::string>> channels;
  for (int i = 0; i < 40; ++i) channels.emplace_back("c" + std::to_string(i), "Channel " + std::to_string(i));
  const std::string body = guide(channels, "News");
  for (const bool announce : {true, false}) {
    FakeSource source;
    source.announce = announce;
    source.answers["http://panel/xmltv.php"] = {body};
    auto r = request();
    r.provider_address = "http://panel/xmltv.php";
    FakeStore store;
    const Outcome result = run(r, source, store);
    ASSERT_TRUE(result.result.success) << result.result.error;
    std::vector<GuideProgress> streaming;
    for (const auto& p : result.progress) {
      if (p.bytes_received > 0) streaming.push_back(p);
    }
    // One report per piece the source gives (7 bytes each).
    ASSERT_EQ(streaming.size(), (body.size() + 6) / 7) << announce;
    // The count above rounds up: 15 bytes are 21 / 7 = 3 pieces, the last of one byte.
    EXPECT_EQ(streaming.back().bytes_received, body.size());
    for (std::size_t i = 1; i < streaming.size(); ++i) {
      EXPECT_GT(streaming[i].bytes_received, streaming[i - 1].bytes_received);
      // Equal is allowed here, unlike for the bytes: without an announced size the percentage
      // stands still.
      EXPECT_GE(streaming[i].percentage, streaming[i - 1].percentage);
    }
    EXPECT_EQ(streaming.back().bytes_total, announce ? body.size() : 0u);
    // An announced size lets the share received carry the figure up to 30, where parsing begins;
    // without one it stays at 10.
    EXPECT_EQ(streaming.back().percentage, announce ? 30 : 10);
    EXPECT_EQ(streaming.back().message,
              announce ? "Downloading XMLTV EPG data: 0.0 MB of 0.0 MB..." : "Downloading XMLTV EPG data: 0.0 MB...");
  }
}

TEST(GuideDownload, AnAdditionalGuideWinsForTheChannelsItCarries) {
  FakeSource source;
  source.answers["http://a"] = {guide({{"bbc1.uk", "BBC 1"}, {"itv", "ITV"}}, "From A")};
  source.answers["http://b"] = {guide({{"bbc1.uk", "BBC 1"}}, "From B")};
  FakeStore store;
  auto r = request();
  r.custom_address = "http://a";
  // Fetched besides the custom address, not only when that fails; bbc1.uk is in both guides, itv
  // in the first alone.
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

// No provider address is set, so a failed source leaves nothing to fall back on. A source's error
// is wrapped in "All EPG sources failed after retry", while a cancelled run and a refusing store
// report their own text.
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
    // A single answer repeats, so the second attempt fails in the same way as the first.
    source.answers["http://a"] = c.answers;
    bool cancel = false;
    // The flag turns true past the middle of the body, so part of the guide has already been
    // handed over when the download is told to stop.
    if (c.cancel) source.during = [&] { cancel = true; };
    FakeStore store;
    store.refuse = c.store_refuses;
    auto r = request();
    r.custom_address = "http://a";
    const Outcome result = run(r, source, store, [&] { return cancel; });
    EXPECT_FALSE(result.result.success) << c.name;
    EXPECT_EQ(result.result.error, c.error) << c.name;
    // Holds for the refusing store too, since it returns before it takes the rows.
    EXPECT_TRUE(store.rows.empty()) << c.name;
    // The failure must be the last report, or a listener would be left at an unfinished step.
    EXPECT_EQ(result.progress.back().phase, "error") << c.name;
    EXPECT_EQ(result.progress.back().message, "Download failed: " + c.error) << c.name;
  }
}

}  // namespace
}  // namespace kestro::guide
