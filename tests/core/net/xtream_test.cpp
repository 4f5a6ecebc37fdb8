/*
 * Runs the Xtream commands through a command harness against a fake panel and compares the
 * requests the panel recorded, and the answers that came back, with fixed expectations. The
 * command tests share one panel for the whole suite; its record is cleared before a test starts,
 * so requests()[0] means the first request since the last reset. Account arguments are built by
 * one helper and changed by a second, so a test states only what differs. The tests at the end
 * need no panel: they call the JSON check, the reservation size and the regrouping of guide
 * listings directly.
 */
#include <gtest/gtest.h>

#include "core/net/epg_regroup.h"
#include "core/net/json_check.h"
#include "core/net/xtream_request.h"
#include "tests/core/command_harness.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::net {
namespace {

using nlohmann::json;
using testing::CommandHarness;
using testing::FakePanel;

// The characters &, #, %, + and the space change the meaning of a query when sent unescaped: &
// would end the value and # would cut the address short.
constexpr const char* kOddPassword = "p&w#1%2 +x";

class XtreamCommandTest : public ::testing::Test {
 protected:
  // The panel is created once and outlives the single test, so SetUp has to clear it and
  // TearDownTestSuite has to delete it.
  static void SetUpTestSuite() {
    // The account is written as user:password. The space in the user name makes sure the name is
    // escaped too, and not only the password.
    panel = new FakePanel(FakePanel::Options{.tls = false, .accounts = {std::string("odd user:") + kOddPassword}});
  }
  static void TearDownTestSuite() { delete panel; }
  // Without this, requests sent by an earlier test would still be in the shared panel, and the
  // checks on requests()[0] or on an empty record would read those.
  void SetUp() override { panel->reset(); }

  // The prefix becomes part of the server address, which lets a test choose the panel's behaviour
  // by path, as "/status/401" does.
  json account(const std::string& prefix = "") const {
    return {{"server", panel->url(prefix)}, {"username", "testuser"}, {"password", "testpass"}};
  }
  // The object is taken by value, so the caller's copy stays as it was. A key that already exists
  // is replaced: {"password", "wrong"} overrides the account's password and leaves user and server
  // alone.
  static json with(json args, const json& more) {
    args.update(more);
    return args;
  }

  static FakePanel* panel;
  CommandHarness harness;
};
// A static data member declared in the class needs this one definition. It is null until
// SetUpTestSuite runs.
FakePanel* XtreamCommandTest::panel = nullptr;

// The request line is compared as a whole, so the order of the parameters and their escaping count
// as much as their values.
TEST_F(XtreamCommandTest, EachCommandSendsItsAddressAndUserAgent) {
  const std::string base = "/player_api.php?username=testuser&password=testpass";
  const char* xtream = "Mozilla/5.0 ZozediVURE/2.0";
  const char* smarters = "IPTVSmartersPro";
  struct Case {
    std::string command;
    json extra;
    std::string query;  // after the password
    const char* agent;  // nullptr: no User-Agent
  };
  // A null categoryId must give the same address as an absent one, and a get_epg call without a
  // limit must ask for 2. The escaping rows put & and = into an id: unescaped, "9&limit=99" would
  // add a second limit to the query.
  const std::vector<Case> cases = {
      {"authenticate_xtream", json::object(), "", xtream},
      {"get_live_categories", json::object(), "&action=get_live_categories", xtream},
      {"get_live_streams", json::object(), "&action=get_live_streams", xtream},
      {"get_live_streams", {{"categoryId", nullptr}}, "&action=get_live_streams", xtream},
      {"get_live_streams", {{"categoryId", "1"}}, "&action=get_live_streams&category_id=1", xtream},
      {"get_vod_categories", json::object(), "&action=get_vod_categories", nullptr},
      {"get_vod_streams", {{"categoryId", "3"}}, "&action=get_vod_streams&category_id=3", smarters},
      {"get_series_categories", json::object(), "&action=get_series_categories", xtream},
      {"get_series", json::object(), "&action=get_series", smarters},
      {"get_series", {{"categoryId", "2"}}, "&action=get_series&category_id=2", smarters},
      {"get_series_info", {{"seriesId", "15120"}}, "&action=get_series_info&series_id=15120", xtream},
      {"get_epg", {{"streamId", "1"}}, "&action=get_short_epg&stream_id=1&limit=2", xtream},
      {"get_epg", {{"streamId", "1"}, {"limit", 7}}, "&action=get_short_epg&stream_id=1&limit=7", xtream},
      // Ids are the panel's text: reserved characters stay inside their value.
      {"get_live_streams",
       {{"categoryId", "1&x=2 3/4"}},
       "&action=get_live_streams&category_id=1%26x%3D2%203%2F4",
       xtream},
      {"get_vod_streams", {{"categoryId", "a&b"}}, "&action=get_vod_streams&category_id=a%26b", smarters},
      {"get_series", {{"categoryId", "#2?"}}, "&action=get_series&category_id=%232%3F", smarters},
      {"get_series_info", {{"seriesId", "7&a b"}}, "&action=get_series_info&series_id=7%26a%20b", xtream},
      {"get_epg", {{"streamId", "9&limit=99"}}, "&action=get_short_epg&stream_id=9%26limit%3D99&limit=2", xtream},
  };
  for (const auto& c : cases) {
    // Clearing the record for each row lets the size check below show that one call sends exactly
    // one request, with no login or retry beside it.
    panel->reset();
    auto answer = harness.call(c.command, with(account(), c.extra));
    ASSERT_TRUE(answer.ok) << c.command << ": " << answer.error;
    const auto seen = panel->requests();
    ASSERT_EQ(seen.size(), 1u) << c.command;
    // For the get_epg row with limit 7 the expected text is "GET
    // /player_api.php?username=testuser&password=testpass&action=get_short_epg&stream_id=1&limit=7
    // HTTP/1.1".
    EXPECT_EQ(seen[0]["request_line"], "GET " + base + c.query + " HTTP/1.1") << c.command;
    const auto* agent = FakePanel::header(seen[0], "User-Agent");
    // A null pointer means the header was not sent, so a row without an agent demands its absence;
    // an empty header would fail here.
    if (c.agent == nullptr) {
      EXPECT_EQ(agent, nullptr) << c.command;
    } else {
      // This has to be an ASSERT, because the next line reads through the pointer.
      ASSERT_NE(agent, nullptr) << c.command;
      EXPECT_EQ(*agent, c.agent) << c.command;
    }
  }
}

TEST_F(XtreamCommandTest, PassesThePanelsAnswerOn) {
  auto streams = harness.call("get_live_streams", with(account(), {{"categoryId", "1"}}));
  ASSERT_TRUE(streams.ok) << streams.error;
  ASSERT_TRUE(streams.value.is_array());
  EXPECT_EQ(streams.value[0]["name"], "News 24/7");

  auto login = harness.call("authenticate_xtream", account());
  EXPECT_EQ(login.value["user_info"]["auth"], 1);
  // The call succeeds although the login is refused, so a caller has to read user_info.auth and
  // cannot go by ok alone.
  auto refused = harness.call("authenticate_xtream", with(account(), {{"password", "wrong"}}));
  ASSERT_TRUE(refused.ok) << "a refused login is the panel's answer, not a failure";
  EXPECT_EQ(refused.value, json::parse(R"({"user_info":{"auth":0}})"));

  // A redirected server address still works; a trailing slash is kept.
  auto moved = harness.call("get_live_categories", account("/redirect/3"));
  ASSERT_TRUE(moved.ok) << moved.error;
  // Drops the requests made so far, redirects included, so that index 0 below is the request with
  // the trailing slash.
  panel->reset();
  (void)harness.call("get_live_categories", account("/"));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // server address ends in a slash and the command adds "/player_api.php", which gives the double
  // slash.
  EXPECT_EQ(panel->requests()[0]["request_line"].get<std::string>().rfind("GET //player_api.php?", 0), 0u);
}

TEST_F(XtreamCommandTest, CredentialsWithReservedCharactersReachThePanelIntact) {
  auto login = harness.call("authenticate_xtream",
                            {{"server", panel->url()}, {"username", "odd user"}, {"password", kOddPassword}});
  ASSERT_TRUE(login.ok) << login.error;
  EXPECT_EQ(login.value["user_info"]["auth"], 1) << login.value.dump();
  // The panel hands back the plain password, which shows that the value was escaped once and not
  // twice.
  EXPECT_EQ(login.value["user_info"]["password"], kOddPassword);
  // The space becomes %20 and not +, while a real + becomes %2B. The % is escaped itself: "1%2 +x"
  // turns into "1%252%20%2Bx".
  EXPECT_EQ(panel->requests()[0]["path"], "/player_api.php?username=odd%20user&password=p%26w%231%252%20%2Bx");
}

TEST_F(XtreamCommandTest, StatusIsIgnoredButTheBodyMustBeJson) {
  // The panel answers 401 here but still sends a JSON body; the command must go by the body.
  auto unauthorised = harness.call("authenticate_xtream", account("/status/401"));
  ASSERT_TRUE(unauthorised.ok) << unauthorised.error;
  EXPECT_TRUE(unauthorised.value.contains("user_info"));

  struct Case {
    // The question mark at the end of these prefixes turns whatever the command appends into a
    // query. The path thus stays "/text/empty" and does not become "/text/empty/player_api.php".
    std::string prefix;
    std::string command;
  };
  // An HTML page for any path ending in /html; an empty body; a 404 page.
  for (const auto& c : std::vector<Case>{{"/status/401/html?", "get_live_categories"},
                                         {"/text/empty?", "get_vod_categories"},
                                         {"/nowhere?", "get_series"}}) {
    json args = account(c.prefix);
    auto answer = harness.call(c.command, args);
    ASSERT_FALSE(answer.ok) << c.prefix;
    EXPECT_EQ(answer.error.rfind("Failed to parse response: ", 0), 0u) << answer.error;
  }
}

TEST_F(XtreamCommandTest, RequestFailuresCarryTheContextButNeverThePassword) {
  // Nothing is expected to listen on port 1 of this machine, so the connection itself fails. The
  // search below looks for "s3cret", the part of the password that reads the same escaped or not.
  const json dead = {{"server", "http://127.0.0.1:1"}, {"username", "u"}, {"password", "s3cret&x"}};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"authenticate_xtream", "Authentication failed: "},
      {"get_live_categories", "Failed to fetch categories: "},
      {"get_live_streams", "Failed to fetch streams: "},
      {"get_vod_categories", "Failed to fetch VOD categories: "},
      {"get_vod_streams", "Failed to fetch VOD streams: "},
      {"get_series_categories", "Failed to fetch series categories: "},
      {"get_series", "Failed to fetch series: "},
      {"get_series_info", "Failed to fetch series info: "},
      {"get_epg", "Failed to fetch EPG: "},
  };
  for (const auto& [command, context] : cases) {
    // Both ids go to every command, so that those which require one get past the argument check
    // and fail on the connection instead. The other commands have to accept the extra keys.
    auto answer = harness.call(command, with(dead, {{"seriesId", "1"}, {"streamId", "1"}}));
    ASSERT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.error.rfind(context, 0), 0u) << answer.error;
    EXPECT_EQ(answer.error.find("s3cret"), std::string::npos) << answer.error;
  }
  // An address with a scheme other than HTTP must fail under the same context text as a connection
  // that cannot be made.
  auto bad = harness.call("get_live_categories", with(dead, {{"server", "file:///etc"}}));
  EXPECT_EQ(bad.error.rfind("Failed to fetch categories: ", 0), 0u) << bad.error;
}

TEST_F(XtreamCommandTest, AnAnswerPastTheLimitIsRefused) {
  // 600 MB announced: refused on its head, before any of it is read. (A
  // compressed answer is counted as it is decoded: HttpClientTest.)
  auto answer = harness.call("get_live_categories", account("/gen/600000000"));
  ASSERT_FALSE(answer.ok);
  // The limit is 512 * 1024 * 1024 = 536870912 bytes, so the announced 600000000 lies above it.
  EXPECT_EQ(answer.error, "Failed to fetch categories: answer too large: more than 512 MiB once decoded");
}

TEST_F(XtreamCommandTest, LiveStreamsLogLineLeavesThePasswordOut) {
  ::testing::internal::CaptureStdout();
  (void)harness.call("get_live_streams", with(account(), {{"password", "s3cret"}, {"categoryId", "4"}}));
  const std::string out = ::testing::internal::GetCapturedStdout();
  // Comparing all of the captured output also shows that nothing else was printed. The password is
  // replaced in its place, while user name, action and category stay readable.
  EXPECT_EQ(out, "Fetching streams with URL: " + panel->url() +
                     "/player_api.php?username=testuser&password=***&action=get_live_streams&category_id=4\n");
}

TEST_F(XtreamCommandTest, BadArgumentsSendNothing) {
  // A negative number, a fraction and a string that looks like a number: none of them may be
  // rounded or converted into a limit.
  for (const json& limit : {json(-1), json(1.5), json("2")}) {
    auto answer = harness.call("get_epg", with(account(), {{"streamId", "1"}, {"limit", limit}}));
    ASSERT_FALSE(answer.ok);
    EXPECT_EQ(answer.error.rfind("invalid args `limit` for command `get_epg`: ", 0), 0u) << answer.error;
  }
  auto missing = harness.call("get_series_info", account());
  EXPECT_EQ(missing.error,
            "invalid args `seriesId` for command `get_series_info`: command get_series_info missing required key "
            "seriesId");
  // SetUp cleared the record, so an empty one shows that these calls were refused before the panel
  // was contacted.
  EXPECT_TRUE(panel->requests().empty());
}

TEST_F(XtreamCommandTest, ShortGuideKeepsOneListingPerProgramme) {
  // The limit counts programmes, not listings: 4 programmes in 4 languages arrive as 16 listings,
  // and regrouping leaves one for each programme.
  auto answer = harness.call("get_epg", with(account(), {{"streamId", "1"}, {"limit", 4}}));
  ASSERT_TRUE(answer.ok) << answer.error;
  const auto& listings = answer.value["epg_listings"];
  ASSERT_EQ(listings.size(), 4u);  // the panel sent 16: each programme in four languages
  for (const auto& l : listings) EXPECT_EQ(l["lang"], "EN");
}

// Numbers too large for 64 bits or for a double are still valid JSON. The invalid rows hold such
// numbers as well, apart from the empty text, so that an oversized number cannot hide a real
// error.
TEST(JsonCheck, AcceptsAnyValidJsonWhateverTheSizeOfItsNumbers) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"([{"stream_id": 123456789012345678901234567890, "added": "1"}])", true},  // beyond 64 bits
      {R"({"rating": 1e400, "low": -2.5E-400})", true},                            // beyond a double
      {"-184467440737095516160", true},
      {R"([1, 2.0, -0, "x\u00e9\n", true, false, null, {}, [], {"a": [{"b": {}}]}])", true},
      {R"({"id": 99999999999999999999999,})", false},  // a trailing comma is still wrong
      {"[1e400", false},
      {"[01234567890123456789012]", false},  // leading zero
      {"[1e]", false},
      {"123456789012345678901234567890 1", false},
      {R"({"a" 1e400})", false},
      {"[\"\x01\", 1e400]", false},  // a raw control character in a string
      {"", false},
  };
  for (const auto& [text, valid] : cases) {
    // The check works on a copy, which keeps the table's text whole for the failure message.
    std::string copy = text;
    EXPECT_EQ(check_json(copy).ok(), valid) << text;
  }
  // Deep nesting is checked without recursion.
  std::string deep = std::string(100000, '[') + "1e400" + std::string(100000, ']');
  // With 100000 open brackets, a checker that called itself for each level could run out of stack.
  EXPECT_TRUE(is_json_grammar(deep));
  // One closing bracket more than was opened must be refused, however deep the text went before.
  EXPECT_FALSE(is_json_grammar(deep + "]"));
}

// The announced length comes from the other side, so it is only a hint: an absent or negative one
// reserves nothing, and a large one is capped.
TEST(XtreamAnswer, ReservesNoMoreThanItCanTrust) {
  EXPECT_EQ(answer_reservation(std::nullopt), 0u);
  EXPECT_EQ(answer_reservation(-5), 0u);
  EXPECT_EQ(answer_reservation(1000), 1000u + json_padding());
  // 4 GiB is cut to 64 MiB, that is 67108864 bytes, and the padding is added after the cut.
  EXPECT_EQ(answer_reservation(std::int64_t{4} << 30), (std::size_t{64} << 20) + json_padding());
  // The largest possible length shows that the cap comes before the addition, so the sum cannot
  // overflow.
  EXPECT_EQ(answer_reservation(INT64_MAX), (std::size_t{64} << 20) + json_padding());
}

TEST(RegroupShortEpg, ChoosesEnglishThenNoLanguageThenTheFirst) {
  json answer = json::parse(R"({
    "other": 1,
    "epg_listings": [
      {"start_timestamp": "100", "title": "QQ==", "lang": "de", "n": 1},
      {"start_timestamp": "200", "title": "Qg==", "lang": "fr", "n": 2},
      {"start_timestamp": "100", "title": "QQ==", "lang": "ENG", "n": 3},
      {"start_timestamp": "100", "title": "QQ==", "lang": "fr", "n": 4},
      {"start_timestamp": "200", "title": "Qg==", "n": 5},
      {"start_timestamp": "300", "title": "Qw==", "lang": "de", "n": 6},
      {"start_timestamp": "300", "title": "Qw==", "lang": "it", "n": 7},
      {"title": "QQ==", "lang": 5, "n": 8},
      {"start_timestamp": 100, "title": "QQ==", "lang": "", "n": 9},
      "not an object"
    ]})");
  // Works in place: the listings in the answer are replaced by the chosen ones.
  regroup_short_epg(answer);
  std::vector<json> kept;
  // The text entry has no "n", and looking up a key in a string value would throw, so it is kept
  // whole.
  for (const auto& l : answer["epg_listings"]) kept.push_back(l.is_object() ? l["n"] : l);
  // Groups: 100-QQ== (3 is English), 200-Qg== (5 has no lang), 300-Qw== (first), -QQ== (8 then 9: 9 has ""),
  // -"" (the string).
  EXPECT_EQ(kept, (std::vector<json>{3, 5, 6, 9, "not an object"}));
  EXPECT_EQ(answer["other"], 1);
}

TEST(RegroupShortEpg, LeavesOtherShapesAlone) {
  // Covers listings that are an object or null, a missing key, and answers that are no object at
  // all. None may be changed or cause an exception.
  for (const char* text : {R"({"epg_listings": {"0": {"title": "x"}}})", R"({"listings": []})", "[1,2]", "null",
                           R"("text")", R"({"epg_listings": null})"}) {
    json answer = json::parse(text);
    regroup_short_epg(answer);
    EXPECT_EQ(answer, json::parse(text));
  }
}

}  // namespace
}  // namespace kestro::net
