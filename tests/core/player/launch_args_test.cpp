#include "core/player/launch_args.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kestro::player {
namespace {

using Strings = std::vector<std::string>;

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

TEST(MpvArguments, DefaultsInOrder) {
  EXPECT_EQ(
      mpv_arguments(options(), "/tmp/kestro_mpv_socket_1", kConfig),
      (Strings{"http://h/live/1.ts", "--keep-open=yes", "--force-window=immediate", "--no-fs", "--cache=yes",
               "--demuxer-max-bytes=150M", "--demuxer-max-back-bytes=75M", "--user-agent=IPTVSmartersPro",
               "--http-header-fields=User-Agent: IPTVSmartersPro", "--cache-secs=10", "--hwdec=auto-safe",
               "--video-aspect-override=-1", "--panscan=0.0", "--video-zoom=0", "--video-pan-x=0", "--video-pan-y=0",
               "--input-ipc-server=/tmp/kestro_mpv_socket_1", "--include=/home/u/.config/mpv/mpv.conf"}));
}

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
            (Strings{"http://h/live/1.ts",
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
                     "--geometry=1280x720+10+-20",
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
    const auto args = mpv_arguments(o, "/tmp/s", std::nullopt);
    // The fit arguments sit between the decoding choice and the socket.
    const auto begin = std::find(args.begin(), args.end(), "--hwdec=auto-safe") + 1;
    const auto end = std::find(args.begin(), args.end(), "--input-ipc-server=/tmp/s");
    EXPECT_EQ(Strings(begin, end), expected) << aspect.value_or("(absent)");
  }
}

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
      EXPECT_EQ(args[7], expected);
    }
  }
  EXPECT_EQ(mpv_seek_message(754.5), R"({"command":["seek",754.5,"absolute"]})");
  EXPECT_EQ(mpv_seek_message(120.0), R"({"command":["seek",120,"absolute"]})");
  EXPECT_EQ(mpv_quit_message(), R"({"command":["quit"]})");
}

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

TEST(MpvArguments, PlacementNeedsAllFourValues) {
  auto o = options();
  o.x = 1;
  o.y = 2;
  o.width = 640;
  EXPECT_FALSE(any_starts_with(mpv_arguments(o, "/tmp/s", std::nullopt), "--geometry="));
  EXPECT_FALSE(any_starts_with(vlc_arguments(o), "--video-x="));
  EXPECT_FALSE(any_starts_with(vlc_arguments(o), "--width="));
}

TEST(Addresses, CleanedAndNeverAnOption) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  http://h/live/1.ts\n  ", "http://h/live/1.ts"}, {"http://h/a\r\nb\n", "http://h/ab"},
      {std::string("http://h/\0x", 11), "http://h/x"},    {"-http://evil", "./-http://evil"},
      {"--script=/tmp/x.lua", "./--script=/tmp/x.lua"},
  };
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(mpv_arguments(options(url), "/tmp/s", std::nullopt).front(), expected) << url;
    EXPECT_EQ(vlc_arguments(options(url)).back(), expected) << url;
  }
  EXPECT_EQ(local_file_arguments("-x.mkv", "T").front(), "./-x.mkv");
}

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

TEST(VlcArguments, DefaultsAndEveryOptionInOrder) {
  EXPECT_EQ(vlc_arguments(options()),
            (Strings{"-I", "dummy", "--mouse-hide-timeout=1000", "--play-and-exit", "--http-user-agent=IPTVSmartersPro",
                     "--avcodec-hw=any", "--network-caching=10000", "http://h/live/1.ts"}));
  auto o = options(" http://h/movie/2.mkv\n");
  o.user_agent = "Wink/1.31.1";
  o.referer = "http://site/";
  o.hardware_acceleration = false;
  o.buffer_size = 4294967295u;
  o.x = 0;
  o.y = 5;
  o.width = 800;
  o.height = 600;
  o.aspect_ratio = "fill";   // mpv only
  o.start_position = 600;    // mpv only
  o.mpv_extra_args = "--x";  // mpv only
  EXPECT_EQ(vlc_arguments(o),
            (Strings{"-I", "dummy", "--mouse-hide-timeout=1000", "--play-and-exit", "--http-user-agent=Wink/1.31.1",
                     "--http-referrer=http://site/", "--network-caching=4294967295000", "--video-x=0", "--video-y=5",
                     "--width=800", "--height=600", "http://h/movie/2.mkv"}));
}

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
