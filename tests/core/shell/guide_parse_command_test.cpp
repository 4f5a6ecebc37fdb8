// One guide address read by the core and answered as programmes and channels,
// through the real command table, over HTTP from the fake panel.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/guide/xmltv_time.h"
#include "services_fixture.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::shell {
namespace {

using namespace std::chrono_literals;
using kestro::testing::FakePanel;
using nlohmann::json;
using testing::ServicesTest;

class GuideParseCommandTest : public ServicesTest {
 protected:
  FakePanel panel;

  // The answer, which the command gives as JSON text.
  json parsed(const json& args) {
    const Outcome o = call("parse_guide", args);
    EXPECT_TRUE(o.ok()) << (o.ok() ? "" : o.error());
    if (!o.ok() || !std::holds_alternative<RawJson>(o.value())) return nullptr;
    return json::parse(std::get<RawJson>(o.value()).text);
  }

  // The titles of a channel's programmes in the answer.
  static std::vector<std::string> titles(const json& answer, const std::string& channel) {
    std::vector<std::string> out;
    for (const auto& p : answer["programs"][channel]) out.push_back(p["title"]);
    return out;
  }
};

TEST_F(GuideParseCommandTest, AnswersProgrammesAndChannelsOfAPlainOrCompressedGuide) {
  const std::int64_t start = *guide::parse_xmltv_time("200006031633");
  // Title: the English one; description: the only one, raw; no stop, no
  // later programme: it ends as it starts. A display name with a language is read.
  const json expected = {{"programs",
                          {{"3sat.de", json::array({{{"channelId", "3sat.de"},
                                                     {"title", "blah"},
                                                     {"description", "\n       Blah Blah Blah.\n    "},
                                                     {"start", start},
                                                     {"end", start}}})}}},
                         {"channels",
                          {{"3sat.de", {{"id", "3sat.de"}, {"displayName", "3SAT"}}},
                           {"das-erste.de", {{"id", "das-erste.de"}, {"displayName", "ARD"}}}}}};
  for (const char* path : {"/xmltv.php", "/gzipfile/xmltv.php"}) {
    EXPECT_EQ(parsed({{"url", panel.url(path)}}), expected) << path;
  }
}

TEST_F(GuideParseCommandTest, KeepsTheProgrammesOfTheDaysAskedForAndThoseAlreadyPast) {
  // The panel's programmes start a week ago and 1, 71, 73, 240 and 480 hours from now.
  const std::vector<std::pair<json, std::vector<std::string>>> cases = {
      {nullptr, {"-168h", "1h", "71h", "73h"}},  // a week when not said
      {3, {"-168h", "1h", "71h"}},
      {1, {"-168h", "1h"}},
      {0, {"-168h", "1h"}},  // at least a day
      {14, {"-168h", "1h", "71h", "73h", "240h"}},
      {365, {"-168h", "1h", "71h", "73h", "240h"}},  // at most two weeks
  };
  for (const auto& [days, wanted] : cases) {
    json args = {{"url", panel.url("/gzipfile/xmltv/around-now.xml")}};
    if (!days.is_null()) args["days"] = days;
    const json answer = parsed(args);
    EXPECT_EQ(titles(answer, "now.test"), wanted) << "days " << days;
    EXPECT_EQ(answer["channels"], json::parse(R"({"now.test":{"id":"now.test","displayName":"Now Test"}})"));
  }
}

TEST_F(GuideParseCommandTest, FailsWithTheReasonWhenTheGuideCannotBeHad) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/status/404/xmltv.php", "HTTP 404"},
      {"/text/empty", "The guide is empty"},
      {"/bytes/100", "The guide is empty"},
      {"/nolength/truncate/gzipfile/xmltv.php", "The guide could not be read: the guide was cut short"},
  };
  for (const auto& [path, text] : cases) EXPECT_EQ(error("parse_guide", {{"url", panel.url(path)}}), text) << path;
  EXPECT_EQ(error("parse_guide", {{"url", "file:///etc/passwd"}}),
            "unsupported address: only http and https can be fetched");
}

TEST_F(GuideParseCommandTest, EndsWhenThePageCancelsTheCall) {
  auto promise = std::make_shared<std::promise<Outcome>>();
  dispatcher.dispatch(
      "parse_guide", {{"url", panel.url("/stall/xmltv.php")}},
      [promise](Outcome o) { promise->set_value(std::move(o)); }, "guide-1");
  auto answer = promise->get_future();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (panel.requests().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  ASSERT_EQ(panel.requests().size(), 1u);
  ok("cancel_call", {{"id", "guide-1"}});
  ASSERT_EQ(answer.wait_for(3s), std::future_status::ready);
  const Outcome outcome = answer.get();
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error(), "command parse_guide cancelled");
}

}  // namespace
}  // namespace kestro::shell
