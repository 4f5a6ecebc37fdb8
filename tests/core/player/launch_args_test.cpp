/*
 * Builds mpv and VLC command lines from launch options and compares whole lists, so order is
 * tested as well as content. The stream address is in neither list: mpv gets it as a JSON loadfile
 * message over the socket named in its arguments, and VLC reads it from an address file passed
 * last. The checks on addresses, extra arguments and typed commands are separate functions, tested
 * here by result and exact error text. The cases share no changing state.
 */
#include "core/player/launch_args.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/player/launch_guard.h"
#include "core/player/mpv_commands.h"

namespace kestro::player {
namespace {

using Strings = std::vector<std::string>;

// Sets only the address and the title, so whatever else shows up in an expected list comes from
// the defaults, such as `--cache-secs=10`.
NativePlayerOptions options(std::string url = "http://h/live/1.ts") {
  NativePlayerOptions o;
  o.url = std::move(url);
  o.title = "Channel";
  return o;
}

bool contains(const Strings& args, const std::string& arg) {
  return std::find(args.begin(), args.end(), arg) != args.end();
}

bool any_starts_with(const Strings& args, const std::string& prefix) {
  return std::any_of(args.begin(), args.end(), [&](const auto& a) { return a.starts_with(prefix); });
}

const std::filesystem::path kConfig = "/home/u/.config/mpv/mpv.conf";
// VLC's address file: the address itself is never an argument.
const std::string kItem = "/run/user/1000/kestroipt/launch-a1b2c3/address.m3u";

// The address and title are set but appear nowhere in the list: `--idle=once` lets mpv start with
// nothing to play and wait for the load message.
TEST(MpvArguments, DefaultsInOrder) {
  EXPECT_EQ(
      mpv_arguments(options(), "/tmp/kestro_mpv_socket_1", kConfig),
      (Strings{"--idle=once", "--keep-open=yes", "--force-window=immediate", "--no-fs", "--cache=yes",
               "--demuxer-max-bytes=150M", "--demuxer-max-back-bytes=75M", "--user-agent=IPTVSmartersPro",
               "--http-header-fields=User-Agent: IPTVSmartersPro", "--cache-secs=10", "--hwdec=auto-safe",
               "--video-aspect-override=-1", "--panscan=0.0", "--video-zoom=0", "--video-pan-x=0", "--video-pan-y=0",
               "--input-ipc-server=/tmp/kestro_mpv_socket_1", "--include=/home/u/.config/mpv/mpv.conf"}));
}

// mpv lets a later option override an earlier one, so the order carries meaning. The fixed
// `--cache=yes` stays and is overridden by the later `--cache=no`, and the user's
// `--hwdec=auto-safe` at the very end beats `--hwdec=no`. kConfig is passed, yet no `--include`
// appears, because extra arguments take its place.
TEST(MpvArguments, EveryOptionInOrder) {
  auto o = options();
  o.start_position = 125.5;
  o.user_agent = "Wink/1.31.1";
  o.referer = "http://site/";
  o.buffer_size = 30;
  o.volume_on_start = 70;
  o.use_stream_caching = false;
  o.hardware_acceleration = false;
  o.aspect_ratio = "cover";
  o.x = 10;
  o.y = -20;
  o.width = 1280;
  o.height = 720;
  o.mpv_extra_args = "--hwdec=auto-safe";
  EXPECT_EQ(mpv_arguments(o, "/tmp/s", kConfig),
            (Strings{"--idle=once",
                     "--keep-open=yes",
                     "--force-window=immediate",
                     "--no-fs",
                     "--cache=yes",
                     "--demuxer-max-bytes=150M",
                     "--demuxer-max-back-bytes=75M",
                     "--start=125.5",
                     "--user-agent=Wink/1.31.1",
                     "--http-header-fields=User-Agent: Wink/1.31.1,Referer: http://site/",
                     "--cache-secs=30",
                     "--volume=70",
                     "--cache=no",
                     "--hwdec=no",
                     "--video-aspect-override=no",
                     "--video-zoom=0",
                     "--video-pan-x=0",
                     "--video-pan-y=0",
                     "--panscan=1.0",
                     "--geometry=1280x720+10+0",  // mpv has no form for a negative offset
                     "--input-ipc-server=/tmp/s",
                     "--hwdec=auto-safe"}));
}

TEST(MpvArguments, FitVariants) {
  const Strings fit_default{"--video-aspect-override=-1", "--panscan=0.0", "--video-zoom=0", "--video-pan-x=0",
                            "--video-pan-y=0"};
  const std::vector<std::pair<std::optional<std::string>, Strings>> cases = {
      {"cover",
       {"--video-aspect-override=no", "--video-zoom=0", "--video-pan-x=0", "--video-pan-y=0", "--panscan=1.0"}},
      {"fill", {"--video-aspect-override=no", "--video-unscaled=no"}},
      {"contain", fit_default},
      {std::nullopt, fit_default},
  };
  for (const auto& [aspect, expected] : cases) {
    auto o = options();
    o.aspect_ratio = aspect;
    // Only the slice between two markers is compared, so changes elsewhere in the list don't
    // disturb these cases. Hardware decoding stays at its default because that puts in the first
    // marker, `--hwdec=auto-safe`.
    const auto args = mpv_arguments(o, "/tmp/s", std::nullopt);
    // The fit arguments sit between the decoding choice and the socket.
    const auto begin = std::find(args.begin(), args.end(), "--hwdec=auto-safe") + 1;
    const auto end = std::find(args.begin(), args.end(), "--input-ipc-server=/tmp/s");
    EXPECT_EQ(Strings(begin, end), expected) << aspect.value_or("(absent)");
  }
}

// The threshold is inclusive: 29.9 and -5 give no `--start`, while 30.0 gives `--start=30`. Whole
// numbers lose their fraction, and 754.5 stays as it is.
TEST(MpvArguments, StartPositionFromThirtySecondsInShortestForm) {
  const std::vector<std::pair<double, std::string>> cases = {
      {29.9, ""}, {30.0, "--start=30"}, {754.5, "--start=754.5"}, {120.0, "--start=120"}, {-5, ""}};
  for (const auto& [position, expected] : cases) {
    auto o = options();
    o.start_position = position;
    const auto args = mpv_arguments(o, "/tmp/s", std::nullopt);
    EXPECT_EQ(resumes(o), !expected.empty()) << position;
    if (expected.empty()) {
      EXPECT_FALSE(any_starts_with(args, "--start=")) << position;
    } else {
      // Index 7 comes right after the seven fixed arguments, `--idle=once` to
      // `--demuxer-max-back-bytes=75M`; adding or removing one of those moves it.
      EXPECT_EQ(args[7], expected);
    }
  }
  // This message uses the same shortest form, so 120.0 becomes 120, whereas `mpv_control_message`
  // keeps the decimal and writes -10.0 or 55.0.
  EXPECT_EQ(mpv_seek_message(754.5), R"({"command":["seek",754.5,"absolute"]})");
  EXPECT_EQ(mpv_seek_message(120.0), R"({"command":["seek",120,"absolute"]})");
  EXPECT_EQ(mpv_quit_message(), R"({"command":["quit"]})");
}

// Text made only of spaces counts as no extra arguments, so the blank case falls back to the
// configuration include. The quoted one ends the list, after the socket argument.
TEST(MpvArguments, ExtraArgumentsReplaceTheConfigurationInclude) {
  auto quoted = options();
  quoted.mpv_extra_args = R"(--vf=format=yuv420p --sub-font="DejaVu Sans")";
  auto args = mpv_arguments(quoted, "/tmp/s", std::nullopt);
  EXPECT_EQ(Strings(args.end() - 2, args.end()), (Strings{"--vf=format=yuv420p", "--sub-font=DejaVu Sans"}));
  EXPECT_EQ(args[args.size() - 3], "--input-ipc-server=/tmp/s");

  auto blank = options();
  blank.mpv_extra_args = "   ";
  EXPECT_TRUE(has_extra_args(quoted.mpv_extra_args));
  EXPECT_FALSE(has_extra_args(blank.mpv_extra_args));
  EXPECT_FALSE(has_extra_args(std::nullopt));
  args = mpv_arguments(blank, "/tmp/s", kConfig);
  EXPECT_EQ(args.back(), "--include=/home/u/.config/mpv/mpv.conf");
}

TEST(SplitExtraArgs, QuotesGroupAndOnlySpacesSeparate) {
  // Quotes are removed wherever they stand, even inside a word, so `a""b` becomes `ab`. A tab is
  // ordinary text, repeated spaces yield no empty arguments, and an unclosed quote runs to the
  // end.
  const std::vector<std::pair<std::string, Strings>> cases = {
      {"", {}},
      {"   ", {}},
      {"--a  --b ", {"--a", "--b"}},
      {R"(--title="a b" c)", {"--title=a b", "c"}},
      {R"("x y")", {"x y"}},
      {"--a\t--b", {"--a\t--b"}},
      {R"(--open="unterminated value)", {"--open=unterminated value"}},
      {R"(a""b)", {"ab"}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(split_extra_args(text), expected) << text;
}

// The height stays unset. Three values of four must give no placement at all, not a partial one
// such as `--video-x` without a size.
TEST(MpvArguments, PlacementNeedsAllFourValues) {
  auto o = options();
  o.x = 1;
  o.y = 2;
  o.width = 640;
  EXPECT_FALSE(any_starts_with(mpv_arguments(o, "/tmp/s", std::nullopt), "--geometry="));
  EXPECT_FALSE(any_starts_with(vlc_arguments(o, kItem), "--video-x="));
  EXPECT_FALSE(any_starts_with(vlc_arguments(o, kItem), "--width="));
}

TEST(Addresses, CleanedIntoTheLoadMessageAndTheAddressFile) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  http://h/live/1.ts\n  ", "http://h/live/1.ts"},
      {"http://h/a\r\nb\n", "http://h/ab"},
      {std::string("http://h/\0x", 11), "http://h/x"},
      // One line: a line break cannot add a second entry or a player option.
      {"http://h/1.ts\n#EXTVLCOPT:sout=#file{dst=/tmp/x}", "http://h/1.ts#EXTVLCOPT:sout=#file{dst=/tmp/x}"},
  };
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(address_file_text(url), "#EXTM3U\n" + expected + "\n") << url;
    // The JSON library reads the outer braces, which hold one pair starting with a string, as an
    // object, and the inner two strings as an array: `{"command":["loadfile","..."]}`.
    const nlohmann::json load = {{"command", {"loadfile", expected}}};
    EXPECT_EQ(mpv_load_message(url), load.dump()) << url;
  }
  // One JSON line: quotes and line breaks cannot start a second command.
  EXPECT_EQ(mpv_load_message(R"(http://h/a"]}{"command":["run","sh"]})"),
            R"({"command":["loadfile","http://h/a\"]}{\"command\":[\"run\",\"sh\"]}"]})");
  // A file name starting with a dash would be read as an option by the player, so `./` goes before
  // it.
  EXPECT_EQ(local_file_arguments("-x.mkv", "T").front(), "./-x.mkv");
}

TEST(LaunchGuard, OnlyStreamAddressesAndLocalFiles) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"http://h/live/1.ts", true},
      {"HTTPS://h/a.m3u8", true},
      {"rtmp://h/app/key", true},
      {"rtsp://cam/1", true},
      {"rtp://239.0.0.1:5004", true},
      {"udp://@239.0.0.1:1234", true},
      {"mms://h/s", true},
      {"/home/u/Videos/a.mkv", true},
      {"file:///home/u/a.mkv", true},
      {"av://lavfi:sine", false},
      {"lavfi://sine", false},
      {"edl://%3%/etc", false},
      {"fd://3", false},
      {"memory://secret", false},
      {"screen://", false},
      {"ytdl://x", false},
      {"a.mkv", false},
      {"-x.mkv", false},
      {"", false},
  };
  for (const auto& [address, allowed] : cases) EXPECT_EQ(check_address(address).ok(), allowed) << address;
  // The error text must not repeat the address, which can carry a password as this one does.
  EXPECT_EQ(check_address("av://lavfi:sine?password=secret").error(),
            "Not a stream address: only http, https, rtmp, rtsp, rtp, udp and mms addresses and local files can be "
            "played");
}

TEST(LaunchGuard, ExtraArgumentsThatLoadCodeOrFilesAreRefused) {
  // Names match regardless of case and with one dash or two, so `--SCRIPT` and `-script` are
  // refused like `--script`.
  const std::vector<std::string> refused = {
      "--script=/tmp/x.lua",
      "--scripts=/tmp/a.lua",
      "--scripts-append=/tmp/a.lua",
      "--script-opts=zozedivure-timestamp-file=/home/u/.bashrc",
      "--load-scripts=yes",
      "--ytdl-raw-options=exec=sh",
      "--ytdl-path=/tmp/evil",
      "--include=/tmp/evil.conf",
      "--config-dir=/tmp/evil",
      "--use-filedir-conf",
      "--input-conf=/tmp/input.conf",
      "--input-ipc-server=/tmp/s",
      "--input-ipc-client=fd://3",
      "--glsl-shaders=/tmp/s.glsl",
      "--load-unsafe-playlists",
      "--demuxer-lavf-o=protocol_whitelist=file",
      "--log-file=/home/u/.bashrc",
      "--o=/home/u/.bashrc",
      "--stream-record=/home/u/.profile",
      "--screenshot-directory=/tmp",
      "-script=/tmp/x.lua",
      "--SCRIPT=/tmp/x.lua",
      "--Include=/tmp/evil.conf",
  };
  for (const auto& arg : refused) {
    // An allowed option goes first, so the check has to look past it and name the refused argument
    // exactly as written.
    EXPECT_EQ(check_extra_args({"--hwdec=auto", arg}).error(), "MPV option not allowed in the extra arguments: " + arg);
  }
  // Not options: files to play, the end of options, standard input.
  for (const std::string arg : {"av://lavfi:sine", "/etc/passwd", "--", "-", "---script=x"}) {
    EXPECT_EQ(check_extra_args({arg}).error(), "MPV extra arguments must be options (--name or --name=value): " + arg);
  }
  // The user's other options still pass.
  EXPECT_TRUE(
      check_extra_args(
          split_extra_args(R"(--hwdec=auto-safe --vf=format=yuv420p --sub-font="DejaVu Sans" --msg-level=all=v )"
                           R"(--no-osc --osd-level=0 --volume-max=150 --profile=fast)"))
          .ok());
  EXPECT_TRUE(check_extra_args({}).ok());
}

TEST(MpvCommands, OnlyTypedCommandsBecomeMessages) {
  // An empty `message` marks a refused command, and only then is `error` compared.
  struct Case {
    MpvCommand command;
    std::string message;  // empty: refused with `error`
    std::string error;
  };
  // The values fill MpvCommand by position, with `std::nullopt` skipping a field: seconds, mode,
  // pause state, volume level, track number. Reordering those fields would change what the cases
  // mean. A seek without a mode is relative, pause, audio and subtitles without a value cycle, and
  // subtitle track 0 is sent as `"no"`.
  const std::vector<Case> cases = {
      {{"seek", -10.0}, R"({"command":["seek",-10.0,"relative"]})", ""},
      {{"seek", 754.5, "absolute"}, R"({"command":["seek",754.5,"absolute"]})", ""},
      {{"seek"}, "", "Invalid MPV command: seek needs `seconds`"},
      {{"seek", 1.0, "exact"}, "", "Invalid MPV command: seek `mode` is \"relative\" or \"absolute\""},
      {{"seek", std::numeric_limits<double>::infinity()}, "", "Invalid MPV command: seek needs `seconds`"},
      {{"pause"}, R"({"command":["cycle","pause"]})", ""},
      {{"pause", std::nullopt, std::nullopt, true}, R"({"command":["set_property","pause",true]})", ""},
      {{"volume", std::nullopt, std::nullopt, std::nullopt, 55.0}, R"({"command":["set_property","volume",55.0]})", ""},
      {{"volume", std::nullopt, std::nullopt, std::nullopt, -1.0},
       "",
       "Invalid MPV command: volume needs `level` from 0 to 1000"},
      {{"volume"}, "", "Invalid MPV command: volume needs `level` from 0 to 1000"},
      {{"audio"}, R"({"command":["cycle","audio"]})", ""},
      {{"audio", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 2u},
       R"({"command":["set_property","aid",2]})",
       ""},
      {{"subtitles"}, R"({"command":["cycle","sub"]})", ""},
      {{"subtitles", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0u},
       R"({"command":["set_property","sid","no"]})",
       ""},
      {{"quit"}, R"({"command":["quit"]})", ""},
      {{"run"}, "", "MPV command not allowed: run"},
      {{"load-script"}, "", "MPV command not allowed: load-script"},
      {{"quit\n{\"command\":[\"run\",\"sh\"]}"}, "", "MPV command not allowed: quit\n{\"command\":[\"run\",\"sh\"]}"},
  };
  for (const auto& c : cases) {
    // The infinite seek is refused, as JSON has no number for it. The last case begins with the
    // allowed word `quit`, so it passes only if the whole name is compared, not a prefix.
    const auto message = mpv_control_message(c.command);
    if (c.message.empty()) {
      EXPECT_EQ(message.error(), c.error) << c.command.command;
    } else {
      ASSERT_TRUE(message) << c.command.command << ": " << message.error();
      EXPECT_EQ(message.value(), c.message);
    }
  }
}

// Line breaks are removed from the user agent, so the text after them can't start a new header.
// Commas separate the entries of `--http-header-fields` and are escaped as `\,` there, while
// `--user-agent` holds one value and keeps its comma plain.
TEST(MpvArguments, HeaderValuesStayOneField) {
  auto o = options();
  o.user_agent = "Agent, v2\r\nX-Injected: 1";
  o.referer = "http://a/b,c";
  const auto args = mpv_arguments(o, "/tmp/s", std::nullopt);
  EXPECT_TRUE(contains(args, "--user-agent=Agent, v2X-Injected: 1"));
  EXPECT_TRUE(contains(args, R"(--http-header-fields=User-Agent: Agent\, v2X-Injected: 1,Referer: http://a/b\,c)"));

  // A backslash is mpv's escape character: unescaped at the end of the user
  // agent it would swallow the comma before "Referer" and merge the headers.
  o.user_agent = R"(Agent\)";
  o.referer = R"(http://a/b\c)";
  EXPECT_TRUE(contains(mpv_arguments(o, "/tmp/s", std::nullopt),
                       R"(--http-header-fields=User-Agent: Agent\\,Referer: http://a/b\\c)"));
}

// With hardware decoding off, VLC's list simply lacks `--avcodec-hw`, where mpv gets an explicit
// `--hwdec=no`.
TEST(VlcArguments, DefaultsAndEveryOptionInOrder) {
  EXPECT_EQ(vlc_arguments(options(), kItem),
            (Strings{"-I", "dummy", "--mouse-hide-timeout=1000", "--play-and-exit", "--http-user-agent=IPTVSmartersPro",
                     "--avcodec-hw=any", "--network-caching=10000", kItem}));
  auto o = options(" http://h/movie/2.mkv\n");
  o.user_agent = "Wink/1.31.1";
  o.referer = "http://site/";
  o.hardware_acceleration = false;
  // The largest 32-bit value: seconds times 1000 gives 4294967295000 milliseconds, which needs a
  // wider type than the option itself.
  o.buffer_size = 4294967295u;
  // Zero is a given position, not a missing one, so `--video-x=0` must appear.
  o.x = 0;
  o.y = 5;
  o.width = 800;
  o.height = 600;
  o.aspect_ratio = "fill";   // mpv only
  o.start_position = 600;    // mpv only
  o.mpv_extra_args = "--x";  // mpv only
  EXPECT_EQ(vlc_arguments(o, kItem),
            (Strings{"-I", "dummy", "--mouse-hide-timeout=1000", "--play-and-exit", "--http-user-agent=Wink/1.31.1",
                     "--http-referrer=http://site/", "--network-caching=4294967295000", "--video-x=0", "--video-y=5",
                     "--width=800", "--height=600", kItem}));
}

// Either `--log-file` or `--msg-level` is enough, and it need not come first, as the second case
// shows.
TEST(LaunchOptions, PlayerOutputKeptOnlyWhenMpvLogs) {
  EXPECT_TRUE(keeps_player_output("--log-file=/tmp/mpv.log"));
  EXPECT_TRUE(keeps_player_output("--hwdec=auto --msg-level=all=v"));
  EXPECT_FALSE(keeps_player_output("--hwdec=auto"));
  EXPECT_FALSE(keeps_player_output(std::nullopt));
  EXPECT_EQ(local_file_arguments("/m/a b.mkv", "A B"),
            (Strings{"/m/a b.mkv", "--keep-open=yes", "--force-window=immediate", "--title=A B"}));
}

}  // namespace
}  // namespace kestro::player
