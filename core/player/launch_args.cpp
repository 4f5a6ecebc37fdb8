/*
 * Turns launch options into argument vectors for mpv and VLC, and builds the JSON text for mpv's
 * socket. User agent and referrer lose their line breaks and NULs on the way, and addresses go
 * through clean_address. The order of mpv's arguments carries meaning: fixed defaults come first,
 * the options' own values follow, and the extra arguments or the configuration include come last
 * so that they can override.
 */
#include "core/player/launch_args.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

namespace kestro::player {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Returns a view into the caller's text, which must outlive it; blank text gives an empty view.
std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

// A header value from a playlist must stay one value: line breaks would start
// new HTTP headers, and mpv's header list is comma-separated with "\" as its
// escape character.
std::string header_field_value(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\r' || c == '\n' || c == '\0') continue;
    // The value a,b\c comes out as a\,b\\c, which mpv reads back as one list item.
    if (c == ',' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Drops the same characters as header_field_value but escapes nothing, for values that fill an
// argument of their own.
std::string single_line(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  }
  return out;
}

// Tests presence, not value: x = 0 counts as given, while one absent field discards the whole
// placement.
bool has_placement(const NativePlayerOptions& o) { return o.x && o.y && o.width && o.height; }

std::string user_agent(const NativePlayerOptions& o) {
  return single_line(o.user_agent ? *o.user_agent : std::string(kDefaultUserAgent));
}

// Widened to 64 bits so that the conversion to milliseconds for VLC cannot overflow.
std::uint64_t buffer_seconds(const NativePlayerOptions& o) { return o.buffer_size.value_or(kDefaultBufferSeconds); }

void append_fit(std::vector<std::string>& args, const std::optional<std::string>& aspect) {
  // An absent optional equals no string, so it ends in the last branch together with unrecognized
  // names.
  if (aspect == "cover") {
    // A panscan of 1.0 enlarges the picture until it covers the window, cropping what sticks out.
    args.insert(args.end(), {"--video-aspect-override=no", "--video-zoom=0", "--video-pan-x=0", "--video-pan-y=0",
                             "--panscan=1.0"});
  } else if (aspect == "fill") {
    args.insert(args.end(), {"--video-aspect-override=no", "--video-unscaled=no"});
  } else {
    args.insert(args.end(), {"--video-aspect-override=-1", "--panscan=0.0", "--video-zoom=0", "--video-pan-x=0",
                             "--video-pan-y=0"});
  }
}

}  // namespace

std::string clean_address(std::string_view url) {
  std::string out;
  for (char c : trim(url)) {
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  }
  return out;
}

std::string address_argument(std::string_view cleaned) {
  // For example, "-a.m3u" becomes "./-a.m3u"; an empty address passes through unchanged.
  if (!cleaned.empty() && cleaned.front() == '-') return "./" + std::string(cleaned);
  return std::string(cleaned);
}

std::string format_number(double value) {
  std::array<char, 64> buffer{};
  // to_chars ignores the locale, so the decimal separator is always a point; it writes no
  // terminating NUL, hence the end pointer below.
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (error != std::errc{}) return "0";
  return std::string(buffer.data(), end);
}

// The text --a="b c" --d gives "--a=b c" and "--d". Quotes cannot be escaped, an unclosed one
// groups up to the end of the text, and tabs do not separate.
std::vector<std::string> split_extra_args(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      if (!current.empty()) args.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is emptied explicitly before the next
      // argument.
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) args.push_back(std::move(current));
  return args;
}

bool has_extra_args(const std::optional<std::string>& extra) { return extra && !trim(*extra).empty(); }

// Searches the raw text, so a match inside another argument's value counts too.
bool keeps_player_output(const std::optional<std::string>& extra) {
  return extra && (extra->find("--log-file") != std::string::npos || extra->find("--msg-level") != std::string::npos);
}

bool resumes(const NativePlayerOptions& options) {
  // 30.0 resumes and 29.9 does not; NaN fails the comparison and starts from the beginning.
  return options.start_position && *options.start_position >= kMinResumeSeconds;
}

// clean_address removes line breaks, so the address cannot add further playlist entries.
std::string address_file_text(std::string_view url) { return "#EXTM3U\n" + clean_address(url) + "\n"; }

std::vector<std::string> mpv_arguments(const NativePlayerOptions& o, std::string_view socket_path,
                                       const std::optional<std::filesystem::path>& config_file) {
  // Idle until the address arrives over the socket; ends after that item.
  std::vector<std::string> args{"--idle=once", "--keep-open=yes",          "--force-window=immediate",    "--no-fs",
                                "--cache=yes", "--demuxer-max-bytes=150M", "--demuxer-max-back-bytes=75M"};
  if (resumes(o)) args.push_back("--start=" + format_number(*o.start_position));
  const std::string agent = user_agent(o);
  args.push_back("--user-agent=" + agent);
  std::string fields = "--http-header-fields=User-Agent: " + header_field_value(agent);
  // This comma is the bare list separator; commas inside either value are already escaped.
  if (o.referer) fields += ",Referer: " + header_field_value(*o.referer);
  args.push_back(std::move(fields));
  args.push_back("--cache-secs=" + std::to_string(buffer_seconds(o)));
  if (o.volume_on_start) args.push_back("--volume=" + std::to_string(*o.volume_on_start));
  // Follows the fixed --cache=yes and overrides it; when the option is absent, caching stays on.
  if (o.use_stream_caching) args.push_back(*o.use_stream_caching ? "--cache=yes" : "--cache=no");
  // The user's "Hardware acceleration" (on unless said otherwise, as for VLC);
  // a --hwdec among the extra arguments comes later and wins.
  args.push_back(o.hardware_acceleration.value_or(true) ? "--hwdec=auto-safe" : "--hwdec=no");
  append_fit(args, o.aspect_ratio);
  if (has_placement(o)) {
    // mpv reads "+X+Y" from the top left only ("+-10" is not its form): a
    // window partly past the left or top edge starts at that edge.
    args.push_back("--geometry=" + std::to_string(*o.width) + "x" + std::to_string(*o.height) + "+" +
                   std::to_string(std::max(*o.x, 0)) + "+" + std::to_string(std::max(*o.y, 0)));
  }
  args.push_back("--input-ipc-server=" + std::string(socket_path));
  // Any text that is not blank suppresses the include, even a lone pair of quotes that splits into
  // no arguments.
  if (has_extra_args(o.mpv_extra_args)) {
    for (auto& extra : split_extra_args(*o.mpv_extra_args)) args.push_back(std::move(extra));
  } else if (config_file) {
    args.push_back("--include=" + config_file->string());
  }
  return args;
}

std::vector<std::string> vlc_arguments(const NativePlayerOptions& o, std::string_view address_file) {
  std::vector<std::string> args{"-I", "dummy", "--mouse-hide-timeout=1000", "--play-and-exit"};
  args.push_back("--http-user-agent=" + user_agent(o));
  if (o.referer) args.push_back("--http-referrer=" + single_line(*o.referer));
  if (o.hardware_acceleration.value_or(true)) args.push_back("--avcodec-hw=any");
  // VLC expects milliseconds: the default of 10 seconds becomes 10000.
  args.push_back("--network-caching=" + std::to_string(buffer_seconds(o) * 1000));
  if (has_placement(o)) {
    // Unlike in mpv's geometry, negative positions are passed on unchanged.
    args.push_back("--video-x=" + std::to_string(*o.x));
    args.push_back("--video-y=" + std::to_string(*o.y));
    args.push_back("--width=" + std::to_string(*o.width));
    args.push_back("--height=" + std::to_string(*o.height));
  }
  args.push_back(address_argument(address_file));
  return args;
}

std::vector<std::string> local_file_arguments(std::string_view file_path, std::string_view title) {
  return {address_argument(file_path), "--keep-open=yes", "--force-window=immediate", "--title=" + std::string(title)};
}

std::string mpv_load_message(std::string_view url) {
  // Invalid UTF-8 is replaced, since dump() would throw on it by default; indent -1 keeps the
  // message on one line, as the socket protocol ends a message at a line feed.
  return nlohmann::json{{"command", {"loadfile", clean_address(url)}}}.dump(-1, ' ', false,
                                                                            nlohmann::json::error_handler_t::replace);
}

std::string mpv_quit_message() { return R"({"command":["quit"]})"; }

std::string mpv_seek_message(double position) {
  // A position of 90.5 gives {"command":["seek",90.5,"absolute"]}.
  return R"({"command":["seek",)" + format_number(position) + R"(,"absolute"]})";
}

}  // namespace kestro::player
