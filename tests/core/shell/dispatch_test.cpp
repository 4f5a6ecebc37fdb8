/*
 * Follows a command from its name and JSON arguments to its outcome. The dispatcher looks the name
 * up in a table, decodes the arguments by the types declared there, and runs the body if decoding
 * succeeds; the outcome, good or bad, comes back through a callback. Most of the tests use small
 * tables made for one purpose: echoing arguments, failing, throwing, waiting or sending an event.
 * The final two use the application's own table.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/common/task_runtime.h"
#include "core/shell/command_table.h"
#include "core/shell/dispatcher.h"
#include "tests/core/recording_events.h"

namespace kestro::shell {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

using kestro::testing::RecordingEvents;

// Echoes the decoded arguments so each case can see what the body received.
Outcome echo(const Args& a, CommandContext&) {
  // Optional keys are copied only when present, so an argument sent as null is missing from the
  // reply, not null in it. That is how the table of cases tells absent from present.
  json out = json::object();
  if (auto v = a.opt_text("categoryId")) out["categoryId"] = *v;
  if (auto v = a.opt_u32("limit")) out["limit"] = *v;
  if (auto v = a.opt_i32("x")) out["x"] = *v;
  if (auto v = a.opt_flag("flag")) out["flag"] = *v;
  if (auto v = a.opt_number("startPosition")) out["startPosition"] = *v;
  out["server"] = a.text("server");
  return Reply{out};
}

// The bodies are minimal because the decoding is under test. The throwing row is a task, so its
// exception has to be caught and turned into a failed outcome before it reaches the caller.
CommandTable test_table() {
  using enum ArgType;
  return CommandTable({
      {"get_epg",
       {{"server", Text},
        {"categoryId", OptText},
        {"limit", OptU32},
        {"x", OptI32},
        {"flag", OptFlag},
        {"startPosition", OptNumber}},
       RunMode::Call,
       echo},
      {"get_proxy_url",
       {{"originalUrl", Text}},
       RunMode::Call,
       [](const Args& a, CommandContext&) -> Outcome { return Reply{json(a.text("originalUrl"))}; }},
      {"two_keys",
       {{"first", Text}, {"second", Text}},
       RunMode::Call,
       [](const Args&, CommandContext&) -> Outcome { return Reply{json(nullptr)}; }},
      {"failing", {}, RunMode::Call, [](const Args&, CommandContext&) -> Outcome { return fail("Failed: reason"); }},
      {"throwing",
       {},
       RunMode::Task,
       [](const Args&, CommandContext&) -> Outcome { throw std::runtime_error("boom"); }},
  });
}

class DispatchTest : public ::testing::Test {
 protected:
  // Waits for the callback, whichever thread it runs on. The wait also keeps the local promise
  // alive until the outcome has been stored.
  Outcome call(std::string_view name, const json& args) {
    std::promise<Outcome> result;
    dispatcher.dispatch(name, args, [&](Outcome o) { result.set_value(std::move(o)); });
    return result.get_future().get();
  }

  // The declaration order matters: context takes events and runtime, and the dispatcher takes
  // table, runtime and context, so each must be built before it is used.
  RecordingEvents events;
  TaskRuntime runtime{4, 1};
  CommandContext context{events, &runtime};
  CommandTable table = test_table();
  Dispatcher dispatcher{table, runtime, context};
};

TEST_F(DispatchTest, DecodesOrFailsWithTheExactTexts) {
  struct Case {
    const char* name;
    std::string command;
    json args;
    std::string error;  // empty when the call succeeds
    // Rows that expect an error leave this null, and the loop does not look at it for them.
    json result;
  };
  // The numeric rows sit on the edges of the ranges: 4294967295 is accepted for u32 and 4294967296
  // is not, -2147483648 is accepted for i32 and -2147483649 is not. An integer out of range is
  // reported as an invalid value, a fraction as an invalid type. In the two_keys row both
  // arguments are bad, first being missing and second a number, and the text names first because
  // the table lists it first.
  const std::vector<Case> cases = {
      {"unknown command", "nope", json::object(), "command nope not found", {}},
      {"names are case-sensitive", "GET_EPG", {{"server", "s"}}, "command GET_EPG not found", {}},
      {"missing required key",
       "get_proxy_url",
       json::object(),
       "invalid args `originalUrl` for command `get_proxy_url`: command get_proxy_url missing required key originalUrl",
       {}},
      {"null for a required key",
       "get_proxy_url",
       {{"originalUrl", nullptr}},
       "invalid args `originalUrl` for command `get_proxy_url`: invalid type: null, expected a string",
       {}},
      {"wrong type for a required key",
       "get_proxy_url",
       {{"originalUrl", 5}},
       "invalid args `originalUrl` for command `get_proxy_url`: invalid type: integer `5`, expected a string",
       {}},
      {"null for an optional key is absent",
       "get_epg",
       {{"server", "s"}, {"categoryId", nullptr}},
       "",
       {{"server", "s"}}},
      {"unknown keys are ignored", "get_epg", {{"server", "s"}, {"extra", 1}}, "", {{"server", "s"}}},
      {"negative u32",
       "get_epg",
       {{"server", "s"}, {"limit", -1}},
       "invalid args `limit` for command `get_epg`: invalid value: integer `-1`, expected u32",
       {}},
      {"fractional u32",
       "get_epg",
       {{"server", "s"}, {"limit", 1.5}},
       "invalid args `limit` for command `get_epg`: invalid type: floating point `1.5`, expected u32",
       {}},
      {"u32 above range",
       "get_epg",
       {{"server", "s"}, {"limit", 4294967296LL}},
       "invalid args `limit` for command `get_epg`: invalid value: integer `4294967296`, expected u32",
       {}},
      {"u32 upper bound",
       "get_epg",
       {{"server", "s"}, {"limit", 4294967295LL}},
       "",
       {{"server", "s"}, {"limit", 4294967295LL}}},
      {"i32 below range",
       "get_epg",
       {{"server", "s"}, {"x", -2147483649LL}},
       "invalid args `x` for command `get_epg`: invalid value: integer `-2147483649`, expected i32",
       {}},
      {"i32 lower bound",
       "get_epg",
       {{"server", "s"}, {"x", -2147483648LL}},
       "",
       {{"server", "s"}, {"x", -2147483648LL}}},
      {"flag of the wrong type",
       "get_epg",
       {{"server", "s"}, {"flag", "yes"}},
       "invalid args `flag` for command `get_epg`: invalid type: string \"yes\", expected a boolean",
       {}},
      {"any number for a number",
       "get_epg",
       {{"server", "s"}, {"startPosition", 754.5}},
       "",
       {{"server", "s"}, {"startPosition", 754.5}}},
      {"first failing key in table order wins",
       "two_keys",
       {{"second", 1}},
       "invalid args `first` for command `two_keys`: command two_keys missing required key first",
       {}},
      {"failure text of the body", "failing", json::object(), "Failed: reason", {}},
      {"a throwing body fails its call", "throwing", json::object(), "command throwing failed: boom", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = call(c.command, c.args);
    if (c.error.empty()) {
      // A failed ASSERT leaves the whole test, so later rows do not run; the trace above names the
      // row that stopped it. It also guards the next line, which must not read a value from a
      // failed outcome.
      ASSERT_TRUE(outcome.ok()) << outcome.error();
      EXPECT_EQ(std::get<json>(outcome.value()), c.result);
    } else {
      ASSERT_FALSE(outcome.ok());
      EXPECT_EQ(outcome.error(), c.error);
    }
  }
}

TEST_F(DispatchTest, BodyDoesNotRunWhenDecodingFails) {
  int runs = 0;
  // The body counts its runs through a captured reference. The argument below is null for a
  // required text, so decoding fails and the count has to stay at 0.
  CommandTable counting({{"count", {{"a", ArgType::Text}}, RunMode::Call, [&](const Args&, CommandContext&) -> Outcome {
                            ++runs;
                            return Reply{json(nullptr)};
                          }}});
  Dispatcher d(counting, runtime, context);
  d.dispatch("count", {{"a", nullptr}}, [](Outcome o) { EXPECT_FALSE(o.ok()); });
  EXPECT_EQ(runs, 0);
}

TEST_F(DispatchTest, TaskCommandsRunAtTheSameTime) {
  // Each task waits until both have started: they only finish if they run
  // in parallel.
  std::mutex mutex;
  std::condition_variable both_started;
  int started = 0;
  // The first task raises started to 1 and waits, releasing the mutex; the second raises it to 2
  // and wakes the first. The second finds the condition already true and does not wait. If the
  // tasks ran one after the other, the first would see 1 until the timeout and report that it ran
  // alone.
  auto wait_for_other = [&](const Args&, CommandContext&) -> Outcome {
    std::unique_lock lock(mutex);
    ++started;
    both_started.notify_all();
    // The time limit turns a lack of parallelism into a failed test instead of a hang. The
    // predicate also covers spurious wake-ups and a notification sent before the wait began.
    const bool ok = both_started.wait_for(lock, 5s, [&] { return started == 2; });
    return ok ? Outcome(Reply{json("done")}) : Outcome(fail("ran alone"));
  };
  CommandTable tasks({{"wait", {}, RunMode::Task, wait_for_other}});
  Dispatcher d(tasks, runtime, context);
  std::promise<Outcome> first, second;
  d.dispatch("wait", json::object(), [&](Outcome o) { first.set_value(std::move(o)); });
  d.dispatch("wait", json::object(), [&](Outcome o) { second.set_value(std::move(o)); });
  // Both results are collected before anything is checked. The task bodies and callbacks use
  // locals of this test, so it must not return while either is still running.
  auto a = first.get_future().get();
  auto b = second.get_future().get();
  EXPECT_TRUE(a.ok()) << a.error();
  EXPECT_TRUE(b.ok()) << b.error();
}

TEST_F(DispatchTest, EventsSentFromAWorkerArrive) {
  CommandTable tasks({{"notify", {}, RunMode::Task, [](const Args&, CommandContext& ctx) -> Outcome {
                         ctx.events.emit("download_progress", 42);
                         return Reply{json(nullptr)};
                       }}});
  Dispatcher d(tasks, runtime, context);
  std::promise<Outcome> done;
  d.dispatch("notify", json::object(), [&](Outcome o) { done.set_value(std::move(o)); });
  // The event is sent before the body returns, so once the outcome is here it has been recorded.
  ASSERT_TRUE(done.get_future().get().ok());
  // The test reads the list directly instead of through a method of the recorder, so it has to
  // take the lock itself.
  std::lock_guard lock(events.mutex);
  ASSERT_EQ(events.received.size(), 1u);
  EXPECT_EQ(events.received[0].first, "download_progress");
  EXPECT_EQ(events.received[0].second, json(42));
}

TEST(AppCommandTable, GreetsByName) {
  RecordingEvents events;
  TaskRuntime runtime{1, 1};
  CommandContext context{events, &runtime};
  CommandTable table = app_command_table();
  Dispatcher d(table, runtime, context);
  d.dispatch("greet", {{"name", "Ana"}}, [](Outcome o) {
    // Inside a callback ASSERT leaves just the lambda, which is enough to keep the next line from
    // reading a missing value.
    ASSERT_TRUE(o.ok());
    EXPECT_EQ(std::get<json>(o.value()), json("Hello, Ana! Welcome to KestroIPT!"));
  });
}

// The families add their rows from separate files; a name added twice would
// leave the second body unreachable.
TEST(AppCommandTable, EveryNameHasOneRow) {
  const CommandTable table = app_command_table();
  std::set<std::string> names;
  for (const auto& command : table.commands()) {
    // insert reports false in second when the name is already in the set, so a duplicate fails
    // here under its own name.
    EXPECT_TRUE(names.insert(command.name).second) << command.name;
    // An empty function converts to false, so this catches a row that was added without a body.
    EXPECT_TRUE(command.run) << command.name;
  }
}

}  // namespace
}  // namespace kestro::shell
