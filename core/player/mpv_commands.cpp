/*
 * Maps a fixed set of command names to JSON messages for mpv. Each branch checks the typed fields
 * it needs and passes a list to message(), which wraps it in the command object; a name that
 * matches no branch is refused at the end.
 */
#include "core/player/mpv_commands.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace kestro::player {
namespace {

// Callers' braced lists become JSON arrays, so strings are escaped and numbers and flags keep
// their types.
std::string message(nlohmann::json command) { return nlohmann::json{{"command", std::move(command)}}.dump(); }

}  // namespace

Result<std::string> mpv_control_message(const MpvCommand& c) {
  using nlohmann::json;
  if (c.command == "seek") {
    // JSON has no form for infinity or NaN, so they are refused here.
    if (!c.seconds || !std::isfinite(*c.seconds)) return fail("Invalid MPV command: seek needs `seconds`");
    const std::string mode = c.mode.value_or("relative");
    if (mode != "relative" && mode != "absolute") {
      return fail("Invalid MPV command: seek `mode` is \"relative\" or \"absolute\"");
    }
    return message({"seek", *c.seconds, mode});
  }
  if (c.command == "pause") {
    if (!c.paused) return message({"cycle", "pause"});
    return message({"set_property", "pause", *c.paused});
  }
  if (c.command == "volume") {
    // NaN would pass both range comparisons, hence the separate isfinite test.
    if (!c.level || !std::isfinite(*c.level) || *c.level < 0 || *c.level > 1000) {
      return fail("Invalid MPV command: volume needs `level` from 0 to 1000");
    }
    return message({"set_property", "volume", *c.level});
  }
  if (c.command == "audio") {
    if (!c.track) return message({"cycle", "audio"});
    return message({"set_property", "aid", *c.track});
  }
  if (c.command == "subtitles") {
    if (!c.track) return message({"cycle", "sub"});
    // Track 0 is sent as "no", which turns subtitles off.
    if (*c.track == 0) return message({"set_property", "sid", "no"});
    return message({"set_property", "sid", *c.track});
  }
  if (c.command == "quit") return message({"quit"});
  return fail("MPV command not allowed: " + c.command);
}

}  // namespace kestro::player
