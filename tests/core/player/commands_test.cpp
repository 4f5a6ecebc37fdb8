// The player commands as the interface reaches them: rows of the
// application's command table, dispatched like any call.
#include <gtest/gtest.h>

#include <future>

#include "core/common/task_runtime.h"
#include "core/player/player_control.h"
#include "core/player/player_lookup.h"
#include "core/shell/command_table.h"
#include "core/shell/dispatcher.h"
#include "test_support.h"

namespace kestro::player {
namespace {

using namespace testing;
using nlohmann::json;

// Joins the application's own command table to a real dispatcher and task runtime, so that names,
// argument decoding and error texts are tested together.
class PlayerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", dir.path().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
  }

  // Turns the dispatcher's callback into a return value: get() blocks until the callback has set
  // the promise. The callback may capture the local promise by reference because this method waits
  // for it. A command that did not answer would hang the test here.
  Outcome call(std::string_view name, const json& args) {
    std::promise<Outcome> result;
    dispatcher.dispatch(name, args, [&](Outcome o) { result.set_value(std::move(o)); });
    return result.get_future().get();
  }

  // Members are destroyed in reverse order, so the dispatcher goes before the table, runtime and
  // context it was given, and the temporary folder goes last.
  TempDir dir;
  RecordingEvents events;
  TaskRuntime runtime{2, 1};
  shell::CommandContext context{events, &runtime};
  shell::CommandTable table = shell::app_command_table();
  shell::Dispatcher dispatcher{table, runtime, context};
};

TEST_F(PlayerCommands, RowsDecodeTheirArgumentsAndReachThePlayer) {
  struct Case {
    std::string command;
    json args;
    std::string error;  // empty: success with `result`
    json result;
  };
  // Stopping with no player running is the one row that succeeds. A string such as "10" is refused
  // where a number is expected, and is not converted.
  const std::vector<Case> cases = {
      {"send_mpv_command", {{"command", "pause"}}, "No active MPV instance", {}},
      // The page's text never reaches mpv: the old free form is refused whole.
      {"send_mpv_command",
       {{"command", R"({"command":["run","sh","-c","id"]})"}},
       R"(MPV command not allowed: {"command":["run","sh","-c","id"]})",
       {}},
      {"send_mpv_command",
       {{"command", "seek"}, {"mode", "absolute"}},
       "Invalid MPV command: seek needs `seconds`",
       {}},
      {"send_mpv_command",
       {{"command", "seek"}, {"seconds", "10"}},
       "invalid args `seconds` for command `send_mpv_command`: invalid type: string \"10\", expected f64",
       {}},
      {"play_in_native_player",
       {{"url", "lavfi://sine"}, {"title", "T"}},
       "Not a stream address: only http, https, rtmp, rtsp, rtp, udp and mms addresses and local files can be played",
       {}},
      {"send_mpv_command",
       json::object(),
       "invalid args `command` for command `send_mpv_command`: command send_mpv_command missing required key command",
       {}},
      {"stop_native_player", json::object(), "", nullptr},
      {"get_mpv_all_positions", json::object(), "Could not read timestamp file: ", {}},
      {"play_in_native_player",
       {{"url", "http://h/1.ts"}, {"title", "T"}, {"startPosition", "754.5"}},
       "invalid args `startPosition` for command `play_in_native_player`: invalid type: string \"754.5\", "
       "expected f64",
       {}},
      {"play_in_native_player",
       {{"url", "http://h/1.ts"}, {"title", "T"}, {"bufferSize", -1}},
       "invalid args `bufferSize` for command `play_in_native_player`: invalid value: integer `-1`, expected u32",
       {}},
      {"play_local_file",
       {{"filePath", "/m/a.mkv"}},
       "invalid args `title` for command `play_local_file`: command play_local_file missing required key title",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args.dump());
    Outcome outcome = call(c.command, c.args);
    // An empty error text marks success, so a row cannot ask for a failure with an empty message.
    if (c.error.empty()) {
      ASSERT_TRUE(outcome.ok()) << outcome.error();
      EXPECT_EQ(std::get<json>(outcome.value()), c.result);
    } else {
      ASSERT_FALSE(outcome.ok());
      // Only the start is compared, since a text such as "Could not read timestamp file: " goes on
      // with a reason that is not fixed here.
      EXPECT_TRUE(outcome.error().starts_with(c.error)) << outcome.error();
    }
  }

  // Written only after the table has run, because its get_mpv_all_positions row needs the file to
  // be missing.
  write_file(dir.path() / ".local/share/der.irizareduv.ari/mpv-position.json", R"([{"position":42}])");
  Outcome positions = call("get_mpv_all_positions", json::object());
  ASSERT_TRUE(positions.ok()) << positions.error();
  // The outcome holds RawJson here and not json, so the text of the file is compared character by
  // character.
  EXPECT_EQ(std::get<RawJson>(positions.value()).text, R"([{"position":42}])");

  // The players this machine holds, as the running program finds them. mpv
  // is one of the packages the setup installs; IINA exists only on macOS.
  Outcome info = call("get_native_player_info", json::object());
  ASSERT_TRUE(info.ok());
  const PlayerEnvironment environment = PlayerEnvironment::current();
  const PlayerLookup here{environment.platform, environment.executable_folder, environment.exists};
  // The lookup is built from the same environment as the command's, so this holds on different
  // machines; the fixed values below need mpv installed and a platform other than macOS.
  EXPECT_EQ(std::get<json>(info.value()), here.info());
  EXPECT_EQ(std::get<json>(info.value())["mpv_installed"], true);
  EXPECT_EQ(std::get<json>(info.value())["iina_installed"], false);
  EXPECT_EQ(std::get<json>(info.value())["available_player"], "mpv");
}

}  // namespace
}  // namespace kestro::player
