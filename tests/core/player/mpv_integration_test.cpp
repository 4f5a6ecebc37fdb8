// The player control with the real mpv, headless: HOME holds an mpv
// configuration without video and audio output, which the launch includes.
#include <gtest/gtest.h>

#include <functional>

#include "player_fixture.h"

namespace kestro::player {
namespace {

using namespace testing;

// The clip is made once for the suite and shared, while PlayerFixture gives each test a HOME,
// runtime folder and event recorder of its own. A test therefore sees only the sockets, position
// records and events of players it launched itself.
class MpvIntegration : public PlayerFixture {
 protected:
  static void SetUpTestSuite() {
    // Skipping returns before clips_ is allocated, so it stays null; SetUp repeats the check
    // because a test would otherwise dereference it through clip().
    if (!fs::exists(kMpv)) GTEST_SKIP() << "mpv is not installed";
    clips_ = new TempDir();
    // Fifteen minutes of a tiny, 1 fps picture: long enough to resume at
    // 754.5 s, made in well under a second.
    const std::string command =
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=black:s=32x32:r=1:d=900 "
        "-c:v mpeg4 -g 10 " +
        clip().string();
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() {
    // Deleting null does nothing, which covers a suite that was skipped before the folder was
    // made.
    delete clips_;
    clips_ = nullptr;
  }
  void SetUp() override {
    // Checked ahead of the base SetUp, so a skipped test leaves HOME and the other environment
    // variables as they were.
    if (!fs::exists(kMpv)) GTEST_SKIP() << "mpv is not installed";
    PlayerFixture::SetUp();
  }

  // Dereferences clips_, so it may be called only between the allocation in SetUpTestSuite and the
  // delete in TearDownTestSuite.
  static fs::path clip() { return clips_->path() / "clip.mkv"; }

  NativePlayerOptions clip_options(std::optional<double> start = std::nullopt) const {
    NativePlayerOptions options;
    options.url = clip().string();
    options.title = "Clip";
    options.start_position = start;
    return options;
  }

  // A property read over a connection of our own.
  static nlohmann::json property(const std::string& socket, const std::string& name) {
    auto reply = mpv_request(socket, {"get_property", name});
    // Null stands for every failure: no connection, no reply, or a property mpv can't supply yet.
    // Null is neither a number nor equal to false, so the polling callers simply try again.
    if (!reply || reply->value("error", "") != "success") return nullptr;
    return (*reply)["data"];
  }

  // Goes straight to mpv's socket and bypasses PlayerControl, so a test can change the player
  // behind the control's back.
  static bool command_ok(const std::string& socket, const nlohmann::json& command) {
    auto reply = mpv_request(socket, command);
    return reply && reply->value("error", "") == "success";
  }

  static constexpr const char* kMpv = "/usr/bin/mpv";
  static inline TempDir* clips_ = nullptr;
};

TEST_F(MpvIntegration, CommandTakesEffectAndStopEndsMpvQuietly) {
  PlayerControl control(environment(kMpv, std::nullopt), events);
  ASSERT_TRUE(control.play_in_native_player(clip_options()).ok());
  // Both values are copied out now because the control forgets its record once the player stops,
  // and the checks after stop() still need them.
  const pid_t pid = *control.recorded_process();
  const std::string socket = *control.recorded_socket();

  // Sent once mpv is playing, the way the interface's keys arrive: each
  // typed command as the core writes it takes effect in the real mpv.
  ASSERT_TRUE(eventually([&] { return property(socket, "time-pos").is_number(); }));
  struct Case {
    MpvCommand command;
    std::string property;
    std::function<bool(const nlohmann::json&)> holds;
  };
  // The order matters, as the cases share one player. The second case undoes the first one's
  // pause, and the relative seek of -100 counts from about 600, hence the window from 499 to 510.
  // The windows reach further up than down because playback goes on while the property is polled.
  const std::vector<Case> cases = {
      {{"pause"}, "pause", [](const nlohmann::json& v) { return v == true; }},
      {{"pause", std::nullopt, std::nullopt, false}, "pause", [](const nlohmann::json& v) { return v == false; }},
      {{"seek", 600.0, "absolute"},
       "time-pos",
       [](const nlohmann::json& v) { return v.is_number() && v.get<double>() >= 599 && v.get<double>() < 610; }},
      {{"seek", -100.0},
       "time-pos",
       [](const nlohmann::json& v) { return v.is_number() && v.get<double>() >= 499 && v.get<double>() < 510; }},
      {{"volume", std::nullopt, std::nullopt, std::nullopt, 35.0},
       "volume",
       [](const nlohmann::json& v) { return v == 35; }},
      {{"subtitles", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0u},
       "sid",
       [](const nlohmann::json& v) { return v == false; }},
      {{"pause", std::nullopt, std::nullopt, true}, "pause", [](const nlohmann::json& v) { return v == true; }},
  };
  for (const auto& c : cases) {
    auto sent = control.send_mpv_command(c.command);
    ASSERT_TRUE(sent.ok()) << c.command.command << ": " << sent.error();
    // Polled because a command that was sent without error need not show in the property at once.
    EXPECT_TRUE(eventually([&] { return c.holds(property(socket, c.property)); }))
        << c.command.command << ": " << c.property << " is " << property(socket, c.property);
  }

  control.stop();
  // Signal 0 still reaches a zombie, so this holds only after the process has ended and has also
  // been reaped.
  EXPECT_TRUE(eventually([&] { return process_gone(pid); }));
  EXPECT_FALSE(fs::exists(socket));
  EXPECT_FALSE(control.recorded_process());
  std::this_thread::sleep_for(1200ms);  // past two exit-watcher polls
  // A stop that was asked for must not be reported as the player's exit.
  EXPECT_EQ(events.count(), 0u);
}

TEST_F(MpvIntegration, MpvEndingByItselfSendsOneExitEvent) {
  PlayerControl control(environment(kMpv, std::nullopt), events);
  ASSERT_TRUE(control.play_in_native_player(clip_options()).ok());
  const std::string socket = *control.recorded_socket();
  // An unreachable socket reads as null, which differs from false, so this also waits until mpv
  // answers.
  ASSERT_TRUE(eventually([&] { return property(socket, "pause") == false; }));

  // As if the user pressed "q" in the player.
  const auto quit_sent = std::chrono::steady_clock::now();
  (void)mpv_request(socket, {"quit"}, 1s);  // mpv may close before it replies
  ASSERT_TRUE(eventually([&] { return events.count() >= 1; }));
  const auto took = std::chrono::steady_clock::now() - quit_sent;
  std::cout << "exit event " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
            << " ms after quit\n";
  // Tighter than the 20 s that eventually() allows, so a slow but delivered event still fails.
  EXPECT_LT(took, 5s);
  std::this_thread::sleep_for(1200ms);
  // The wait above gives a second event time to arrive; the earlier check for at least one would
  // not notice a duplicate.
  ASSERT_EQ(events.count(), 1u);
  EXPECT_EQ(events.all().front(), (std::pair<std::string, nlohmann::json>{"native-player-exit", nullptr}));
  EXPECT_FALSE(control.recorded_process());
}

TEST_F(MpvIntegration, ResumedLaunchPlaysFromTheStartPosition) {
  PlayerControl control(environment(kMpv, std::nullopt), events);
  // Taken before the launch, so the elapsed time is never shorter than the playing time and the
  // upper bound below stays valid.
  const auto launched = std::chrono::steady_clock::now();
  ASSERT_TRUE(control.play_in_native_player(clip_options(754.5)).ok());
  const std::string socket = *control.recorded_socket();
  ASSERT_TRUE(eventually([&] { return property(socket, "time-pos").is_number(); }));
  // Past the delayed seek, then the position without further playback.
  std::this_thread::sleep_until(launched + 1700ms);
  // Pausing comes before both readings, otherwise the position could move on after the clock was
  // read. With 1.8 s elapsed, for example, the accepted range is 753.5 to 757.3.
  ASSERT_TRUE(command_ok(socket, {"set_property", "pause", true}));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
  const double position = property(socket, "time-pos").get<double>();
  EXPECT_GE(position, 753.5);
  EXPECT_LE(position, 754.5 + elapsed + 1.0);
}

TEST_F(MpvIntegration, PositionScriptRecordsWhatPlays) {
  PlayerControl control(environment(kMpv, std::nullopt), events);
  ASSERT_TRUE(control.play_in_native_player(clip_options()).ok());
  // The fixture writes only mpv.conf, so the launch must have put the script there.
  EXPECT_TRUE(fs::exists(home() / ".config/mpv/scripts/zozedivure-timestamp.lua"));
  const std::string socket = *control.recorded_socket();

  nlohmann::json records;
  ASSERT_TRUE(eventually([&] {
    auto outcome = control.mpv_positions();
    if (!outcome.ok()) return false;
    records = nlohmann::json::parse(std::get<RawJson>(outcome.value()).text);
    // Early polls may find no record or one without a position, and both count as not yet. The
    // last answer stays in records for the failure message.
    return records.size() == 1 && records[0]["position"].is_number();
  })) << records.dump();
  // Stream addresses with their logins: the user's alone.
  EXPECT_EQ(mode_of(home() / ".local/share/der.irizareduv.ari"), std::make_pair(mode_t{0700}, true));
  EXPECT_EQ(mode_of(home() / ".local/share/der.irizareduv.ari/mpv-position.json"), std::make_pair(mode_t{0600}, true));
  const auto& record = records[0];
  EXPECT_EQ(record["path"], clip().string());
  EXPECT_TRUE(record["timestamp"].is_string());
  EXPECT_NEAR(record["duration"].get<double>(), 900.0, 1.0);
  EXPECT_TRUE(record["positionFormatted"].get<std::string>().starts_with("00:0")) << record.dump();

  // Pausing records the position at once.
  ASSERT_TRUE(command_ok(socket, {"seek", 600, "absolute"}));
  ASSERT_TRUE(command_ok(socket, {"set_property", "pause", true}));
  ASSERT_TRUE(eventually([&] {
    records = nlohmann::json::parse(std::get<RawJson>(control.mpv_positions().value()).text);
    // Still one record after the seek: the same clip's entry is replaced, not added to.
    return records.size() == 1 && records[0].value("position", 0.0) >= 599.0 &&
           records[0].value("position", 0.0) < 602.0;
  })) << records.dump();
  EXPECT_EQ(records[0]["positionFormatted"], "00:10:00");
}

TEST_F(MpvIntegration, LaunchingAgainStopsTheFirstPlayer) {
  PlayerControl control(environment(kMpv, std::nullopt), events);
  ASSERT_TRUE(control.play_in_native_player(clip_options()).ok());
  const pid_t first = *control.recorded_process();
  const std::string first_socket = *control.recorded_socket();
  // Without this wait, the later check that the socket is gone could pass merely because it had
  // not been created yet.
  ASSERT_TRUE(eventually([&] { return fs::exists(first_socket); }));

  ASSERT_TRUE(control.play_in_native_player(clip_options()).ok());
  EXPECT_TRUE(eventually([&] { return process_gone(first); }));
  EXPECT_FALSE(fs::exists(first_socket));
  const std::string second_socket = *control.recorded_socket();
  EXPECT_NE(second_socket, first_socket);
  EXPECT_TRUE(eventually([&] { return property(second_socket, "pause") == false; }));
  std::this_thread::sleep_for(1200ms);
  // Replacing a player counts as a wanted stop, so the first one's end sends no event.
  EXPECT_EQ(events.count(), 0u);
}

}  // namespace
}  // namespace kestro::player
