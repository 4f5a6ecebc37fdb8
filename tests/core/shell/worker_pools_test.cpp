// Network transfers and short commands on their own workers: a panel that
// stops answering must never hold up SQL, files or the window, and the page
// can end a call it has given up on.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "services_fixture.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::shell {
namespace {

using namespace std::chrono_literals;
using kestro::testing::FakePanel;
using nlohmann::json;

class WorkerPoolsTest : public testing::ServicesTest {
 protected:
  // Dispatches like the bridge does for a call the page numbered `id`.
  std::future<Outcome> start(std::string_view name, const json& args, const std::string& id) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    dispatcher.dispatch(
        name, args, [promise](Outcome o) { promise->set_value(std::move(o)); }, id);
    return promise->get_future();
  }
  std::future<Outcome> start(std::string_view name, const json& args) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    dispatcher.dispatch(name, args, [promise](Outcome o) { promise->set_value(std::move(o)); });
    return promise->get_future();
  }

  FakePanel panel;
};

TEST_F(WorkerPoolsTest, StalledTransfersNeverHoldUpShortCommandsAndCanBeCancelled) {
  // 40 live lists from a panel that sends its head and then nothing, and a
  // playlist download from the same, all in flight.
  const json account{{"server", panel.url("/stall")}, {"username", "testuser"}, {"password", "testpass"}};
  std::vector<std::future<Outcome>> stalled;
  std::vector<std::string> ids;
  for (int i = 0; i < 40; ++i) ids.push_back("live-" + std::to_string(i));
  ids.push_back("playlist");
  for (int i = 0; i < 40; ++i) stalled.push_back(start("get_live_streams", account, ids[i]));
  stalled.push_back(start("fetch_playlist", {{"url", panel.url("/stall/m3u/small.m3u")}}, "playlist"));
  // Whatever fails below, no call outlives the test's services.
  struct EndAll {
    CallRegistry& registry;
    std::vector<std::string>& ids;
    std::vector<std::future<Outcome>>& calls;
    ~EndAll() {
      for (const auto& id : ids) registry.cancel(id);
      for (auto& call : calls) {
        if (call.valid()) call.wait_for(10s);
      }
    }
  } end_all{calls, ids, stalled};
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (panel.requests().size() < 41 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
  ASSERT_EQ(panel.requests().size(), 41u);

  // The stalled transfers never end by themselves: SQL that answers at all
  // was not queued behind them. (The wait only keeps a fault from hanging the run.)
  auto loaded = start("plugin:sql|load", {{"db", "sqlite:pools.db"}});
  ASSERT_EQ(loaded.wait_for(60s), std::future_status::ready) << "SQL queued behind the stalled transfers";
  auto selected = start("plugin:sql|select", {{"db", "sqlite:pools.db"}, {"query", "SELECT 1 AS one"}});
  ASSERT_EQ(selected.wait_for(60s), std::future_status::ready) << "SQL queued behind the stalled transfers";
  EXPECT_EQ(std::get<json>(selected.get().value()), json::parse(R"([{"one": 1}])"));
  for (auto& call : stalled) EXPECT_EQ(call.wait_for(0s), std::future_status::timeout) << "a stalled call ended";

  // The page gives up on every one: each call ends at once with its reason.
  EXPECT_EQ(calls.in_flight(), 41u);
  for (const auto& id : ids) ok("cancel_call", {{"id", id}});
  ok("cancel_call", {{"id", "no-such-call"}});  // ended or unknown: nothing to do
  for (std::size_t i = 0; i < stalled.size(); ++i) {
    ASSERT_EQ(stalled[i].wait_for(5s), std::future_status::ready) << "call " << i << " still running";
    const Outcome outcome = stalled[i].get();
    ASSERT_FALSE(outcome.ok());
    // The panel had sent its head: the body is what failed.
    EXPECT_EQ(outcome.error(),
              i < 40 ? "Failed to parse response: cancelled" : "All download methods failed. Last error: cancelled");
  }
  EXPECT_EQ(calls.in_flight(), 0u);
}

TEST_F(WorkerPoolsTest, ACallCancelledBeforeItStartsNeverRuns) {
  // One transfer worker, held by a stalled download: the second call waits.
  TaskRuntime one{1, 1, 1};
  Dispatcher single{table, one, context};
  std::promise<Outcome> first, second;
  single.dispatch(
      "fetch_playlist", {{"url", panel.url("/stall/m3u/small.m3u")}}, [&](Outcome o) { first.set_value(std::move(o)); },
      "first");
  single.dispatch(
      "fetch_playlist", {{"url", panel.url("/m3u/small.m3u")}}, [&](Outcome o) { second.set_value(std::move(o)); },
      "second");
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (panel.requests().empty() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  ASSERT_EQ(panel.requests().size(), 1u);  // the first is running
  ok("cancel_call", {{"id", "second"}});
  ok("cancel_call", {{"id", "first"}});
  auto second_outcome = second.get_future();
  ASSERT_EQ(second_outcome.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(second_outcome.get().error(), "command fetch_playlist cancelled");
  EXPECT_EQ(first.get_future().get().error(), "All download methods failed. Last error: cancelled");
  for (const auto& request : panel.requests()) EXPECT_EQ(request["path"], "/stall/m3u/small.m3u");
}

}  // namespace
}  // namespace kestro::shell
