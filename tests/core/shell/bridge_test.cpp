/*
 * Drives the bridge from request to response: it checks the origin, parses the body as a JSON
 * object of arguments, hands the command to the dispatcher and encodes the outcome as status,
 * content type and body. The fixture wires a small command table to a real task runtime and allows
 * one origin. Its call helper turns the callback answer into a return value, so the tests read as
 * plain request and response pairs. The last test encodes an outcome without a bridge.
 */
#include "core/shell/bridge.h"

#include <gtest/gtest.h>

#include <future>

#include "core/common/task_runtime.h"

namespace kestro::shell {
namespace {

using nlohmann::json;

struct NoEvents final : EventSink {
  void emit(std::string_view, const json&) override {}
};

CommandTable table() {
  return CommandTable({
      {"echo",
       {{"text", ArgType::Text}},
       RunMode::Task,
       [](const Args& a, CommandContext&) -> Outcome { return Reply{json(a.text("text"))}; }},
      {"bytes",
       {},
       RunMode::Call,
       [](const Args&, CommandContext&) -> Outcome {
         // Zero and 255 are included because text handling would cut the reply at the first or
         // reject the second.
         return Reply{Bytes{{0, 1, 255}}};
       }},
      {"raw", {}, RunMode::Call, [](const Args&, CommandContext&) -> Outcome { return Reply{RawJson{"[1,2]"}}; }},
  });
}

class BridgeTest : public ::testing::Test {
 protected:
  BridgeResponse call(BridgeRequest request) {
    std::promise<BridgeResponse> response;
    // The callback may run on another thread, since echo is a task command. Capturing the local
    // promise by reference works because the next line blocks until the value is set.
    bridge.handle(std::move(request), [&](BridgeResponse r) { response.set_value(std::move(r)); });
    return response.get_future().get();
  }
  BridgeRequest from_app(std::string command, std::string body) {
    return BridgeRequest{std::move(command), "app://localhost", std::move(body)};
  }

  // Members are built in this order and destroyed in reverse. Each of the later ones takes earlier
  // ones as arguments, so reordering them would pass objects that do not exist yet.
  NoEvents events;
  TaskRuntime runtime{2, 1};
  CommandContext context{events, &runtime};
  CommandTable commands = table();
  Dispatcher dispatcher{commands, runtime, context};
  Bridge bridge{dispatcher, {"app://localhost"}};
};

TEST_F(BridgeTest, AnswersOnlyTheApplicationsOrigin) {
  struct Case {
    std::optional<std::string> origin;
    int status;
  };
  for (const auto& c : std::vector<Case>{{"app://localhost", 200},
                                         {"http://evil.example", 403},
                                         {"null", 403},
                                         {std::nullopt, 403},
                                         {"app://localhost.evil", 403}}) {
    SCOPED_TRACE(c.origin.value_or("<none>"));
    auto response = call(BridgeRequest{"echo", c.origin, R"({"text":"hi"})"});
    EXPECT_EQ(response.status, c.status);
  }
}

TEST_F(BridgeTest, EncodesEachKindOfOutcome) {
  auto text = call(from_app("echo", R"({"text":"h\u00e9"})"));
  EXPECT_EQ(text.status, 200);
  EXPECT_EQ(text.content_type(), "application/json");
  EXPECT_EQ(json::parse(text.body), json("h\xC3\xA9"));

  auto bytes = call(from_app("bytes", "{}"));
  EXPECT_EQ(bytes.content_type(), "application/octet-stream");
  // The explicit length is needed because the first byte is zero; without it the expected string
  // would be empty.
  EXPECT_EQ(bytes.body, std::string("\x00\x01\xff", 3));

  auto raw = call(from_app("raw", "{}"));
  EXPECT_EQ(raw.body, "[1,2]");

  auto missing = call(from_app("nope", "{}"));
  EXPECT_EQ(missing.status, 500);
  EXPECT_EQ(missing.body, "command nope not found");
}

TEST_F(BridgeTest, UnreadableRequestsFailClearly) {
  struct Case {
    std::string body;
    bool too_large;
    std::string text;
  };
  // The last row has an empty body too, yet expects the size message, so the size flag takes
  // precedence over the empty-body check.
  for (const auto& c : std::vector<Case>{
           {"", false, "invalid request: empty body, expected a JSON object of arguments"},
           {"{not json", false, "invalid request: arguments are not valid JSON"},
           {"[1,2]", false, "invalid request: expected a JSON object of arguments"},
           {"\"text\"", false, "invalid request: expected a JSON object of arguments"},
           {"", true, "invalid request: arguments larger than 64 MiB"},
       }) {
    SCOPED_TRACE(c.body);
    BridgeRequest request = from_app("echo", c.body);
    request.body_too_large = c.too_large;
    auto response = call(std::move(request));
    EXPECT_GE(response.status, 400);
    EXPECT_EQ(response.body, c.text);
  }
}

TEST(EncodeOutcome, InvalidUtf8InATextIsReplacedNotFatal) {
  // The literal is split because a hex escape takes every hex digit that follows, and b is one.
  auto response =
      encode_outcome(Reply{json(std::string("a\xff"
                                            "b"))});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(json::parse(response.body), json("a\xEF\xBF\xBD"
                                             "b"));
}

}  // namespace
}  // namespace kestro::shell
