// The commands the interface may send to mpv, built here from typed values:
// the page never writes text that reaches mpv's control socket, so it cannot
// make mpv run a program, load a script or chain several commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/common/result.h"

namespace kestro::player {

// The arguments of send_mpv_command. `command` is one of:
//   "seek"       seconds (required), mode "relative" (default) or "absolute"
//   "pause"      paused: true or false; absent toggles
//   "volume"     level (required, 0 to 1000)
//   "audio"      track: the audio track's id; absent cycles through them
//   "subtitles"  track: the subtitle track's id, 0 for none; absent cycles
//   "quit"
struct MpvCommand {
  std::string command;
  std::optional<double> seconds = std::nullopt;
  std::optional<std::string> mode = std::nullopt;
  std::optional<bool> paused = std::nullopt;
  std::optional<double> level = std::nullopt;
  std::optional<std::uint32_t> track = std::nullopt;
};

// The control message (one JSON line without its line feed), or why the
// command is refused: "MPV command not allowed: <command>", or
// "Invalid MPV command: <what is wrong>".
Result<std::string> mpv_control_message(const MpvCommand& command);

}  // namespace kestro::player
