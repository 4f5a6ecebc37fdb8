#include "core/player/launch_guard.h"

#include <array>

#include "core/common/text.h"

namespace kestro::player {
namespace {

// Option names (after the dashes, before "="), matched as prefixes so that
// list forms (-append, -add, -set, …) and aliases are caught with them.
constexpr std::array<std::string_view, 23> kRefusedPrefixes = {
    "script",                 // --script, --scripts(-*), --script-opts (the position script's file)
    "load-scripts",           // --load-scripts
    "ytdl-raw-options",       // options handed to youtube-dl (--exec …)
    "ytdl-path",              // the program mpv runs for web pages
    "include",                // another configuration file
    "config-dir",             // another configuration folder (scripts, input.conf)
    "use-filedir-conf",       // configuration files beside the played file
    "input-conf",             // key bindings that run commands
    "input-ipc-",             // a second control socket or descriptor
    "input-commands",         // commands run at start
    "glsl-shader",            // shader code from a file
    "load-unsafe-playlists",  // playlists that reach local files and internal sources
    "demuxer-lavf-o",         // FFmpeg options (allowed protocols and extensions)
    "stream-lavf-o",
    "log-file",  // writes a file of the page's choosing
    "dump-stats",
    "stream-dump",
    "stream-record",
    "record-file",
    "screenshot-dir",
    "screenshot-template",
    "watch-later-dir",
    "o",  // encoding output file (exact: see below)
};

bool refused_name(std::string_view name) {
  for (std::string_view prefix : kRefusedPrefixes) {
    // "--o" is the only one matched exactly: many options begin with "o".
    if (prefix == "o" ? name == "o" : name.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace

Status check_extra_args(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    // mpv reads "-name" as well as "--name"; "--" alone ends the options
    // and "-" is standard input, so neither is an option here.
    std::string_view rest = arg;
    if (rest.starts_with("--")) {
      rest.remove_prefix(2);
    } else if (rest.starts_with("-")) {
      rest.remove_prefix(1);
    }
    if (rest.size() == arg.size() || rest.empty() || rest.front() == '-') {
      return fail("MPV extra arguments must be options (--name or --name=value): " + arg);
    }
    const std::string name = ascii_lowercase(rest.substr(0, rest.find('=')));
    if (refused_name(name)) return fail("MPV option not allowed in the extra arguments: " + arg);
  }
  return ok_status();
}

Status check_address(std::string_view address) {
  constexpr std::array<std::string_view, 12> kAllowedSchemes = {"http", "https", "rtmp", "rtmps", "rtsp", "rtsps",
                                                                "rtp",  "udp",   "mms",  "mmsh",  "mmst", "file"};
  const auto separator = address.find("://");
  if (separator == std::string_view::npos) {
    if (address.starts_with("/")) return ok_status();
  } else {
    const std::string scheme = ascii_lowercase(address.substr(0, separator));
    for (std::string_view allowed : kAllowedSchemes) {
      if (scheme == allowed) return ok_status();
    }
  }
  return fail(
      "Not a stream address: only http, https, rtmp, rtsp, rtp, udp and mms addresses and local files "
      "can be played");
}

}  // namespace kestro::player
