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

// The script writes its arguments, one to a line, into a file beside itself. The exec then
// replaces the shell with sleep under the same process id, so killing the recorded process leaves
// no child behind. The lifetime is passed to sleep in seconds.
std::string fake_vlc(const std::string& lifetime) {
  return "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/vlc-args.txt\"\nexec sleep " + lifetime + "\n";
}

// Uses the system clock because the result is compared with times that another process wrote into
// its record.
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
    // The program is copied so that its record, expected beside it, belongs to this test alone.
    fs::copy_file(KESTRO_FAKE_MPV, mpv);
  }

  // The record also holds lines of other kinds, such as the argument list and the mark for a saved
  // position; only lines with "data" are messages that came over the socket.
  std::vector<nlohmann::json> messages() {
    std::vector<nlohmann::json> out;
    for (auto& line : read_json_lines(record)) {
      if (line.contains("data")) out.push_back(line);
    }
    return out;
  }

  // Reads the record anew on each call, so it can be polled until a message turns up. The whole
  // text must match, the final line feed included.
  bool received(const std::string& data) {
    for (const auto& m : messages()) {
      if (m["data"] == data) return true;
    }
    return false;
  }
};

MpvCommand named(std::string name) { return MpvCommand{std::move(name)}; }

// Follows one launch from start to stop: the folder and its rights, the arguments, the address
// sent over the socket, a typed command, the delayed seek, and what stop clears away.
TEST_F(ControlTest, MpvGetsItsArgumentsCommandsAndTheDelayedSeek) {
  PlayerControl control(environment(mpv, std::nullopt), events);
  EXPECT_EQ(control.send_mpv_command(named("pause")).error(), "No active MPV instance");

  NativePlayerOptions options;
  // The line feed and space at the end must be gone when mpv gets the address. The word "secret"
  // is what the argument check below searches for.
  options.url = "http://h/movie/u/secret/7.mkv\n ";
  options.title = "Movie";
  options.start_position = 754.5;
  // Taken before the launch, so the delay measured from it includes the player's start and can
  // only come out longer than the real wait.
  const double launched = epoch_seconds();
  auto outcome = control.play_in_native_player(options);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(std::get<nlohmann::json>(outcome.value()), "MPV started");

  // The socket sits in a launch folder of this user's alone, inside the
  // application's folder in $XDG_RUNTIME_DIR.
  const auto socket = control.recorded_socket();
  ASSERT_TRUE(socket);
  const fs::path launch = fs::path(*socket).parent_path();
  EXPECT_EQ(launch.parent_path(), runtime() / "kestroipt");
  EXPECT_EQ(mode_of(runtime() / "kestroipt"), std::make_pair(mode_t{0700}, true));
  EXPECT_EQ(mode_of(launch), std::make_pair(mode_t{0700}, true));
  EXPECT_TRUE(fs::path(*socket).filename().string().starts_with("kestro_mpv_socket_"));
  // The address comes over the socket, never on the command line.
  ASSERT_TRUE(eventually([&] { return fs::exists(record); }));
  // The first line of the record is the argument list, written before any message.
  const auto argv = read_json_lines(record).front()["argv"].get<std::vector<std::string>>();
  // The expected list comes from the same function the core offers for it, with the socket path
  // this launch chose. It shows that the arguments reach the process whole and in order, not that
  // the list itself is right.
  EXPECT_EQ(argv, mpv_arguments(options, *socket, home() / ".config/mpv/mpv.conf"));
  for (const auto& arg : argv) EXPECT_EQ(arg.find("secret"), std::string::npos) << arg;
  ASSERT_TRUE(eventually([&] { return received("{\"command\":[\"loadfile\",\"http://h/movie/u/secret/7.mkv\"]}\n"); }));

  // A typed command arrives as the core writes it, with one line feed.
  ASSERT_TRUE(eventually([&] { return control.send_mpv_command(named("pause")).ok(); }));
  // The page's name "pause" is not passed through: it is translated into mpv's "cycle pause".
  ASSERT_TRUE(eventually([&] { return received("{\"command\":[\"cycle\",\"pause\"]}\n"); }));

  // The seek repeats the start position once mpv's socket is up.
  const std::string seek = "{\"command\":[\"seek\",754.5,\"absolute\"]}\n";
  ASSERT_TRUE(eventually([&] { return received(seek); }));
  for (const auto& m : messages()) {
    if (m["data"] == seek) {
      // The seek is due 1.5 s after the launch; 1.45 leaves room for small differences in timing.
      EXPECT_GE(m["time"].get<double>() - launched, 1.45);
    }
  }

  control.stop();
  EXPECT_FALSE(control.recorded_socket());
  EXPECT_FALSE(control.recorded_process());
  // The whole launch folder has to go, not only the socket in it.
  EXPECT_FALSE(fs::exists(launch));
  EXPECT_EQ(control.send_mpv_command(named("pause")).error(), "No active MPV instance");
  std::this_thread::sleep_for(1200ms);  // past two exit-watcher polls
  // An end that stop brought about is not reported; the exit event is for players that end without
  // it.
  EXPECT_EQ(events.count(), 0u);
}

// A script in the page asks for what mpv would run or load: nothing of it
// reaches mpv, and the running player plays on.
TEST_F(ControlTest, WhatThePageMayNotAskIsRefusedBeforeReachingThePlayer) {
  PlayerControl control(environment(mpv, std::nullopt), events);
  NativePlayerOptions options;
  options.url = "http://h/live/1.ts";
  options.title = "Live";
  ASSERT_TRUE(control.play_in_native_player(options).ok());
  // Kept so that the end of the test can show that the same process is still running.
  const pid_t pid = *control.recorded_process();
  ASSERT_TRUE(eventually([&] { return control.send_mpv_command(named("pause")).ok(); }));

  // "loadfile" and "cycle" are refused as names even though the core sends both to mpv itself: the
  // check is on what the caller names, not on what goes over the socket.
  for (const char* command : {"run", "subprocess", "load-script", "loadfile", "set_property", "cycle", ""}) {
    EXPECT_EQ(control.send_mpv_command(named(command)).error(), std::string("MPV command not allowed: ") + command);
  }
  // Changes a copy of options that have just worked, so the refusal can only come from the address
  // or the extra arguments. It has to come before the running player is stopped, or the process
  // check below would fail.
  const auto refused = [&](std::string url, std::optional<std::string> extra) {
    NativePlayerOptions o = options;
    o.url = std::move(url);
    o.mpv_extra_args = std::move(extra);
    return control.play_in_native_player(o).error();
  };
  const std::string not_a_stream =
      "Not a stream address: only http, https, rtmp, rtsp, rtp, udp and mms addresses and local files can be played";
  EXPECT_EQ(refused("av://lavfi:sine", std::nullopt), not_a_stream);
  EXPECT_EQ(refused("edl://%3%/etc", std::nullopt), not_a_stream);
  // The address is an acceptable one here, which leaves the extra argument as the only reason to
  // refuse.
  EXPECT_EQ(refused("http://h/2.ts", "--script=/tmp/x.lua"),
            "MPV option not allowed in the extra arguments: --script=/tmp/x.lua");
  EXPECT_EQ(control.play_local_file("memory://secret", "T").error(), not_a_stream);

  // Gives a message that was wrongly sent on time to reach the record before it is read.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(control.recorded_process(), pid);
  EXPECT_FALSE(process_gone(pid));
  // These options have no start position, so no seek is expected either; the address and the pause
  // are all that mpv may have received.
  for (const auto& m : messages()) {
    EXPECT_TRUE(m["data"] == "{\"command\":[\"cycle\",\"pause\"]}\n" ||
                m["data"] == "{\"command\":[\"loadfile\",\"http://h/live/1.ts\"]}\n")
        << m["data"];
  }
  control.stop();
}

// Stop asks mpv to quit and lets it finish (its position script saves on
// the way out); only a player that does not leave in time is killed.
TEST_F(ControlTest, StopLetsMpvSaveBeforeItEnds) {
  // The first pass has a player that takes 400 ms to quit, the second one that does not react to
  // the request.
  for (const bool ignores_quit : {false, true}) {
    SCOPED_TRACE(ignores_quit ? "ignores quit" : "quits slowly");
    // Without this the "saved" line of the first pass would still be there and would count for the
    // second.
    fs::remove(record);
    ::setenv(ignores_quit ? "FAKE_MPV_IGNORE_QUIT" : "FAKE_MPV_QUIT_MS", "400", 1);
    PlayerControl control(environment(mpv, std::nullopt), events);
    NativePlayerOptions options;
    options.url = "http://h/movie/1.mkv";
    options.title = "Movie";
    ASSERT_TRUE(control.play_in_native_player(options).ok());
    const pid_t pid = *control.recorded_process();
    // The request to quit goes over the socket, so stop must not be called before the socket
    // exists.
    ASSERT_TRUE(eventually([&] { return fs::exists(*control.recorded_socket()); }));
    control.stop();
    ::unsetenv("FAKE_MPV_IGNORE_QUIT");
    ::unsetenv("FAKE_MPV_QUIT_MS");
    EXPECT_TRUE(eventually([&] { return process_gone(pid); }));
    bool saved = false;
    for (const auto& line : read_json_lines(record)) saved = saved || line.contains("saved");
    // The slow player must have saved and the stubborn one must not have, which tells a clean quit
    // from a kill.
    EXPECT_EQ(saved, !ignores_quit);
    EXPECT_FALSE(control.recorded_process());
  }
  std::this_thread::sleep_for(1200ms);
  EXPECT_EQ(events.count(), 0u);
}

// The position file holds stream addresses with their logins: its folder is
// the user's alone and the file too, even one an older version left open.
TEST_F(ControlTest, ThePositionFileIsTheUsersAlone) {
  const fs::path folder = home() / ".local/share/der.irizareduv.ari";
  write_file(folder / "mpv-position.json", "[]");
  // Mode 0755 on the folder and 0644 on the file: others can read both before the launch.
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder / "mpv-position.json",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  PlayerControl control(environment(mpv, std::nullopt), events);
  NativePlayerOptions options;
  options.url = "http://h/movie/1.mkv";
  options.title = "Movie";
  ASSERT_TRUE(control.play_in_native_player(options).ok());
  // The launch has to tighten the rights of what already exists; setting them only on newly made
  // files would leave 0755 and 0644 here.
  EXPECT_EQ(mode_of(folder), std::make_pair(mode_t{0700}, true));
  EXPECT_EQ(mode_of(folder / "mpv-position.json"), std::make_pair(mode_t{0600}, true));
  control.stop();
}

// The exit is noticed by polling and must be reported once, however many polls follow it.
TEST_F(ControlTest, MpvEndingByItselfIsReportedOnceAndLeavesItsSocketPath) {
  PlayerControl control(environment(mpv, std::nullopt), events);
  NativePlayerOptions options;
  options.url = "http://h/live/1.ts";
  options.title = "Live";
  // Leaves a seek pending at the moment the player quits.
  options.start_position = 29.9;
  ASSERT_TRUE(control.play_in_native_player(options).ok());
  // The user quits the player.
  ASSERT_TRUE(eventually([&] { return control.send_mpv_command(named("quit")).ok(); }));
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  EXPECT_EQ(events.all().front(), (std::pair<std::string, nlohmann::json>{"native-player-exit", nullptr}));
  EXPECT_FALSE(control.recorded_process());
  std::this_thread::sleep_for(2s);  // past the 1.5 s seek delay and further polls
  EXPECT_EQ(events.count(), 1u);
  // The pending seek must not reach a player after the user has quit it.
  EXPECT_FALSE(received("{\"command\":[\"seek\",29.9,\"absolute\"]}\n"));

  // The path stays recorded until the next stop: commands now fail to connect.
  auto outcome = control.send_mpv_command(named("pause"));
  ASSERT_FALSE(outcome.ok());
  // This text shows that a path is still recorded and was tried; with no path the answer would be
  // "No active MPV instance".
  EXPECT_TRUE(outcome.error().starts_with("IPC Connect Error: ")) << outcome.error();
}

TEST_F(ControlTest, VlcGetsItsArgumentsAndSwitchingPlayersStopsThePreviousOne) {
  write_executable(vlc, fake_vlc("60"));
  PlayerControl control(environment(mpv, vlc), events);
  NativePlayerOptions options;
  // White space on both sides this time; the address file below must hold the trimmed address.
  options.url = " http://h/live/2.ts\r\n";
  options.title = "Live";
  options.preferred_player = "mpv";
  ASSERT_TRUE(control.play_in_native_player(options).ok());
  // Process and socket are noted now because the next launch replaces what the control has
  // recorded.
  const pid_t mpv_pid = *control.recorded_process();
  const auto mpv_socket = *control.recorded_socket();
  ASSERT_TRUE(eventually([&] { return fs::exists(mpv_socket); }));

  options.preferred_player = "vlc";
  options.referer = "http://site/";
  auto outcome = control.play_in_native_player(options);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  EXPECT_EQ(std::get<nlohmann::json>(outcome.value()), "VLC started");
  // Polled, since the old process may still be on its way out when the new launch returns.
  EXPECT_TRUE(eventually([&] { return process_gone(mpv_pid); }));
  EXPECT_FALSE(fs::exists(mpv_socket));
  EXPECT_FALSE(control.recorded_socket());
  // The shell creates the output file before printf fills it, so its existence is not enough: the
  // test waits for the last argument, the .m3u file, with its line feed.
  ASSERT_TRUE(eventually([&] { return fs::exists(vlc_args) && read_file(vlc_args).ends_with(".m3u\n"); }));
  // VLC reads the address from its file, as mpv does.
  const std::string given = read_file(vlc_args);
  const std::string lines = given.substr(0, given.size() - 1);
  // Drops the final line feed and takes what follows the last remaining one, so "a\nb.m3u\n" gives
  // "b.m3u".
  const fs::path address = lines.substr(lines.rfind('\n') + 1);
  EXPECT_EQ(read_file(address), "#EXTM3U\nhttp://h/live/2.ts\n");
  EXPECT_EQ(mode_of(address), std::make_pair(mode_t{0600}, true));
  std::string expected;
  // Joins the expected arguments as the script prints them, with one line feed after each.
  for (const auto& arg : vlc_arguments(options, address.string())) expected += arg + "\n";
  EXPECT_EQ(given, expected);
  EXPECT_EQ(control.send_mpv_command(named("pause")).error(), "No active MPV instance");

  const pid_t vlc_pid = *control.recorded_process();
  // Which player starts without a preference is not checked here; what counts is that VLC ends and
  // its address file goes with it.
  options.preferred_player = std::nullopt;
  ASSERT_TRUE(control.play_in_native_player(options).ok());
  EXPECT_TRUE(eventually([&] { return process_gone(vlc_pid); }));
  EXPECT_FALSE(fs::exists(address));
  std::this_thread::sleep_for(1200ms);
  // Both switches ended a player, yet neither end may be reported as an exit.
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
  // If the control's own wait takes the exit status first, this call fails and its result is not
  // used; the expectations below hold in either order.
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(eventually([&] { return !control.recorded_process(); }));
  // The end must still be reported, although the control may not have been able to collect the
  // exit status.
  ASSERT_TRUE(eventually([&] { return events.count() == 1; }));
  EXPECT_EQ(events.all().front().first, "native-player-exit");
}

TEST_F(ControlTest, LaunchFailureTexts) {
  // An ordinary file without the right to execute: it is found as a player, but starting it fails.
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
    // Playing a local file depends on mpv alone, so its text names mpv and not the choice of
    // players.
    EXPECT_EQ(none.play_local_file("/m/a.mkv", "A").error(), "MPV not found. Please install MPV from https://mpv.io");
  }
  {
    PlayerControl only_iina(environment(std::nullopt, std::nullopt, iina), events);
    // IINA is found here, so the answer differs from the one for no player at all.
    EXPECT_EQ(only_iina.play_in_native_player(options).error(), "IINA support not fully implemented yet");
  }
  {
    PlayerControl broken(environment(not_executable, not_executable), events);
    auto outcome = broken.play_in_native_player(options);
    EXPECT_TRUE(outcome.error().starts_with("Failed to start MPV: ")) << outcome.error();
    // The socket path of the failed launch stays recorded with nothing behind it.
    EXPECT_TRUE(broken.send_mpv_command(named("pause")).error().starts_with("IPC Connect Error: "));
    EXPECT_FALSE(broken.recorded_process());

    options.preferred_player = "vlc";
    outcome = broken.play_in_native_player(options);
    EXPECT_TRUE(outcome.error().starts_with("Failed to start VLC: ")) << outcome.error();
    // Turning to VLC clears the recorded mpv socket even though VLC itself did not start, so the
    // text changes from a connect error to no instance.
    EXPECT_EQ(broken.send_mpv_command(named("pause")).error(), "No active MPV instance");

    outcome = broken.play_local_file("/m/a.mkv", "A");
    // The wording differs from "Failed to start MPV: " above: the two ways of playing have their
    // own texts for the same failure.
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
  // At most one byte less than the array is copied, and the structure was zeroed, so the path
  // stays terminated. A longer path would be cut.
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // Listening starts before the thread and the sender do, so a connection made before accept runs
  // waits in the queue and is not refused.
  ASSERT_EQ(::listen(server, 1), 0);
  std::string received;
  std::thread mpv_like([&] {
    const int connection = ::accept(server, nullptr, nullptr);
    std::this_thread::sleep_for(300ms);  // an event is due before the command is read
    const std::string event = "{\"event\":\"playback-restart\"}\n";
    // Without MSG_NOSIGNAL, writing to a connection the sender has already closed would raise
    // SIGPIPE and end the test program. When the write fails the command is left unread, so a
    // sender that closes too early fails the last check.
    if (::send(connection, event.data(), event.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(event.size())) {
      char chunk[256];
      // Reading goes on until the sender closes its end and read returns 0; a sender that kept the
      // connection open would block the join below.
      ssize_t n;
      while ((n = ::read(connection, chunk, sizeof(chunk))) > 0) received.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(connection);
  });
  EXPECT_TRUE(send_mpv_message(path, R"({"command":["cycle","pause"]})").ok());
  // The thread writes to the string without a lock, so it must have ended before the string is
  // compared.
  mpv_like.join();
  ::close(server);
  // The message was passed without a line feed; send_mpv_message has to add exactly one.
  EXPECT_EQ(received, "{\"command\":[\"cycle\",\"pause\"]}\n");
}

}  // namespace
}  // namespace kestro::player
