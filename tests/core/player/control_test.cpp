// The player control against stand-in players: small programs at test
// locations that record what they were given.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <csignal>

#include "core/player/launch_args.h"
#include "core/player/mpv_ipc.h"
#include "player_fixture.h"

namespace kestro::player {
namespace {

using namespace testing;

std::string fake_vlc(const std::string& lifetime) {
  return "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/vlc-args.txt\"\nexec sleep " + lifetime + "\n";
}

double epoch_seconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class ControlTest : public PlayerFixture {
 protected:
  fs::path mpv = dir.path() / "bin/mpv";
  fs::path record = dir.path() / "bin/mpv-record.jsonl";
  fs::path vlc = dir.path() / "vlcbin/vlc";
  fs::path vlc_args = dir.path() / "vlcbin/vlc-args.txt";

  void SetUp() override {
    PlayerFixture::SetUp();
    fs::create_directories(mpv.parent_path());
    fs::copy_file(KESTRO_FAKE_MPV, mpv);
  }

  std::vector<nlohmann::json> messages() {
    std::vector<nlohmann::json> out;
    for (auto& line : read_json_lines(record)) {
      if (line.contains("data")) out.push_back(line);
    }
    return out;
  }

  bool received(const std::string& data) {
    for (const auto& m : messages()) {
      if (m["data"] == data) return true;
    }
    return false;
  }
};

TEST_F(ControlTest, MpvGetsItsArgumentsCommandsAndTheDelayedSeek) {
  PlayerControl control(environment(mpv, std::nullopt), events);
  EXPECT_EQ(control.send_mpv_command(R"({"command":["cycle","pause"]})").error(), "No active MPV instance");

  NativePlayerOptions options;
  options.url = "http://h/movie/7.mkv\n ";
  options.title = "Movie";
  options.start_position = 754.5;
  const double launched = epoch_seconds();
  auto outcome = control.play_in_native_player(options);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(std::get<nlohmann::json>(outcome.value()), "MPV started");

  const auto socket = control.recorded_socket();
  ASSERT_TRUE(socket);
  EXPECT_EQ(fs::path(*socket).parent_path(), dir.path());
  EXPECT_TRUE(fs::path(*socket).filename().string().starts_with("kestro_mpv_socket_"));
  ASSERT_TRUE(eventually([&] { return fs::exists(record); }));
  const auto argv = read_json_lines(record).front()["argv"].get<std::vector<std::string>>();
  EXPECT_EQ(argv, mpv_arguments(options, *socket, home() / ".config/mpv/mpv.conf"));

  // The command arrives exactly as given, with one line feed.
  ASSERT_TRUE(eventually([&] { return control.send_mpv_command(R"({"command":["cycle","pause"]})").ok(); }));
  ASSERT_TRUE(eventually([&] { return received("{\"command\":[\"cycle\",\"pause\"]}\n"); }));

  // The seek repeats the start position once mpv's socket is up.
  const std::string seek = "{\"command\":[\"seek\",754.5,\"absolute\"]}\n";
  ASSERT_TRUE(eventually([&] { return received(seek); }));
  for (const auto& m : messages()) {
    if (m["data"] == seek) {
      EXPECT_GE(m["time"].get<double>() - launched, 1.45);
    }
  }

  control.stop();
  EXPECT_FALSE(control.recorded_socket());
  EXPECT_FALSE(control.recorded_process());
  EXPECT_FALSE(fs::exists(*socket));
  EXPECT_EQ(control.send_mpv_command("{}").error(), "No active MPV instance");
  std::this_thread::sleep_for(1200ms);  // past two exit-watcher polls
  EXPECT_EQ(events.count(), 0u);
}

TEST_F(ControlTest, MpvEndingByItselfIsReportedOnceAndLeavesItsSocketPath) {
  PlayerControl control(environment(mpv, std::nullopt), events);
  NativePlayerOptions options;
  options.url = "http://h/live/1.ts";
  options.title = "Live";
  options.start_position = 29.9;
  ASSERT_TRUE(control.play_in_native_player(options).ok());
  // The user quits the player.
  ASSERT_TRUE(eventually([&] { return control.send_mpv_command(R"({"command":["quit"]})").ok(); }));
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  EXPECT_EQ(events.all().front(), (std::pair<std::string, nlohmann::json>{"native-player-exit", nullptr}));
  EXPECT_FALSE(control.recorded_process());
  std::this_thread::sleep_for(2s);  // past the 1.5 s seek delay and further polls
  EXPECT_EQ(events.count(), 1u);
  EXPECT_FALSE(received("{\"command\":[\"seek\",29.9,\"absolute\"]}\n"));

  // The path stays recorded until the next stop: commands now fail to connect.
  auto outcome = control.send_mpv_command(R"({"command":["cycle","pause"]})");
  ASSERT_FALSE(outcome.ok());
  EXPECT_TRUE(outcome.error().starts_with("IPC Connect Error: ")) << outcome.error();
}

TEST_F(ControlTest, VlcGetsItsArgumentsAndSwitchingPlayersStopsThePreviousOne) {
  write_executable(vlc, fake_vlc("60"));
  PlayerControl control(environment(mpv, vlc), events);
  NativePlayerOptions options;
  options.url = " http://h/live/2.ts\r\n";
  options.title = "Live";
  options.preferred_player = "mpv";
  ASSERT_TRUE(control.play_in_native_player(options).ok());
  const pid_t mpv_pid = *control.recorded_process();
  const auto mpv_socket = *control.recorded_socket();
  ASSERT_TRUE(eventually([&] { return fs::exists(mpv_socket); }));

  options.preferred_player = "vlc";
  options.referer = "http://site/";
  auto outcome = control.play_in_native_player(options);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(std::get<nlohmann::json>(outcome.value()), "VLC started");
  EXPECT_TRUE(eventually([&] { return process_gone(mpv_pid); }));
  EXPECT_FALSE(fs::exists(mpv_socket));
  EXPECT_FALSE(control.recorded_socket());
  ASSERT_TRUE(eventually([&] { return fs::exists(vlc_args) && read_file(vlc_args).ends_with("\n"); }));
  std::string expected;
  for (const auto& arg : vlc_arguments(options)) expected += arg + "\n";
  EXPECT_TRUE(eventually([&] { return read_file(vlc_args) == expected; })) << read_file(vlc_args);
  EXPECT_EQ(control.send_mpv_command("{}").error(), "No active MPV instance");

  const pid_t vlc_pid = *control.recorded_process();
  options.preferred_player = std::nullopt;
  ASSERT_TRUE(control.play_in_native_player(options).ok());
  EXPECT_TRUE(eventually([&] { return process_gone(vlc_pid); }));
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(events.count(), 0u);
}

TEST_F(ControlTest, VlcEndingByItselfIsReported) {
  write_executable(vlc, fake_vlc("0.3"));
  PlayerControl control(environment(std::nullopt, vlc), events);
  NativePlayerOptions options;
  options.url = "http://h/movie/3.mp4";
  options.title = "Movie";
  ASSERT_TRUE(control.play_in_native_player(options).ok());
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  EXPECT_EQ(events.all().front().first, "native-player-exit");
  EXPECT_FALSE(control.recorded_process());
}

TEST_F(ControlTest, APlayerNoLongerOursToWaitForLeavesItsSlot) {
  // Something else reaps the player (the wait then fails): its number must
  // not stay in the slot, where a later stop would kill whoever has it now.
  write_executable(vlc, fake_vlc("60"));
  PlayerControl control(environment(std::nullopt, vlc), events);
  NativePlayerOptions options;
  options.url = "http://h/live/1.ts";
  options.title = "Live";
  ASSERT_TRUE(control.play_in_native_player(options).ok());
  const pid_t pid = *control.recorded_process();
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(eventually([&] { return !control.recorded_process(); }));
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  EXPECT_EQ(events.all().front().first, "native-player-exit");
}

TEST_F(ControlTest, LaunchFailureTexts) {
  const auto not_executable = dir.path() / "plain/mpv";
  write_file(not_executable, "not a program");
  const auto iina = dir.path() / "iina-cli";
  write_file(iina, "");
  NativePlayerOptions options;
  options.url = "http://h/1.ts";
  options.title = "T";

  {
    PlayerControl none(environment(std::nullopt, std::nullopt), events);
    EXPECT_EQ(none.play_in_native_player(options).error(),
              "No compatible video player found. Please install MPV or VLC.");
    EXPECT_EQ(none.play_local_file("/m/a.mkv", "A").error(), "MPV not found. Please install MPV from https://mpv.io");
  }
  {
    PlayerControl only_iina(environment(std::nullopt, std::nullopt, iina), events);
    EXPECT_EQ(only_iina.play_in_native_player(options).error(), "IINA support not fully implemented yet");
  }
  {
    PlayerControl broken(environment(not_executable, not_executable), events);
    auto outcome = broken.play_in_native_player(options);
    EXPECT_TRUE(outcome.error().starts_with("Failed to start MPV: ")) << outcome.error();
    // The socket path of the failed launch stays recorded with nothing behind it.
    EXPECT_TRUE(broken.send_mpv_command("{}").error().starts_with("IPC Connect Error: "));
    EXPECT_FALSE(broken.recorded_process());

    options.preferred_player = "vlc";
    outcome = broken.play_in_native_player(options);
    EXPECT_TRUE(outcome.error().starts_with("Failed to start VLC: ")) << outcome.error();
    EXPECT_EQ(broken.send_mpv_command("{}").error(), "No active MPV instance");

    outcome = broken.play_local_file("/m/a.mkv", "A");
    EXPECT_TRUE(outcome.error().starts_with("Failed to launch MPV: ")) << outcome.error();
    EXPECT_TRUE(outcome.error().ends_with(". Make sure MPV is installed.")) << outcome.error();
  }
  EXPECT_EQ(events.count(), 0u);
}

// mpv may write an event to a new connection before reading it, and drops
// the connection (command unread) when that write fails.
TEST_F(ControlTest, MessageSurvivesMpvWritingFirst) {
  const std::string path = (dir.path() / "sock").string();
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(server, 1), 0);
  std::string received;
  std::thread mpv_like([&] {
    const int connection = ::accept(server, nullptr, nullptr);
    std::this_thread::sleep_for(300ms);  // an event is due before the command is read
    const std::string event = "{\"event\":\"playback-restart\"}\n";
    if (::send(connection, event.data(), event.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(event.size())) {
      char chunk[256];
      ssize_t n;
      while ((n = ::read(connection, chunk, sizeof(chunk))) > 0) received.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(connection);
  });
  EXPECT_TRUE(send_mpv_message(path, R"({"command":["cycle","pause"]})").ok());
  mpv_like.join();
  ::close(server);
  EXPECT_EQ(received, "{\"command\":[\"cycle\",\"pause\"]}\n");
}

}  // namespace
}  // namespace kestro::player
