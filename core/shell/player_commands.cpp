// The external player (mpv, VLC): launch, information, control and resume
// positions, with their table rows.
// Event: "native-player-exit" (null) when the player ends on its own.
#include "core/player/app_player.h"
#include "core/shell/command_families.h"

namespace kestro::shell {
namespace {

using enum ArgType;

// The values are matched to the fields of NativePlayerOptions by position, so their order here
// must follow the order of the fields. Swapping neighbours of the same type, such as x and y or
// userAgent and referer, would still compile and mix up the values. Only url and title are
// required; the rest pass through the opt_ readers with no default filled in here.
player::NativePlayerOptions native_player_options(const Args& a) {
  return {a.text("url"),
          a.text("title"),
          a.opt_i32("x"),
          a.opt_i32("y"),
          a.opt_i32("width"),
          a.opt_i32("height"),
          a.opt_text("preferredPlayer"),
          a.opt_flag("hardwareAcceleration"),
          a.opt_u32("bufferSize"),
          a.opt_text("userAgent"),
          a.opt_text("referer"),
          a.opt_text("aspectRatio"),
          a.opt_text("mpvExtraArgs"),
          a.opt_i32("volumeOnStart"),
          a.opt_flag("useStreamCaching"),
          a.opt_number("startPosition")};
}

}  // namespace

void add_player_commands(std::vector<CommandSpec>& table) {
  // Each row pairs a command name with its argument list, run mode and handler. A key must be
  // spelled the same in the list and in the handler that reads it, and with the matching type:
  // startPosition is declared OptNumber and read with opt_number.
  const CommandSpec rows[] = {
      {"play_in_native_player",
       {{"url", Text},
        {"title", Text},
        {"x", OptI32},
        {"y", OptI32},
        {"width", OptI32},
        {"height", OptI32},
        {"preferredPlayer", OptText},
        {"hardwareAcceleration", OptFlag},
        {"bufferSize", OptU32},
        {"userAgent", OptText},
        {"referer", OptText},
        {"aspectRatio", OptText},
        {"mpvExtraArgs", OptText},
        {"volumeOnStart", OptI32},
        {"useStreamCaching", OptFlag},
        {"startPosition", OptNumber}},
       RunMode::Call,
       [](const Args& a, CommandContext& c) {
         // The handlers keep no state of their own: each one reaches the player through app_player
         // with the context's event sink.
         return player::app_player(c.events).play_in_native_player(native_player_options(a));
       }},
      {"play_local_file",
       {{"filePath", Text}, {"title", Text}},
       RunMode::Call,
       [](const Args& a, CommandContext& c) {
         return player::app_player(c.events).play_local_file(a.text("filePath"), a.text("title"));
       }},
      {"get_native_player_info",
       {},
       RunMode::Call,
       [](const Args&, CommandContext& c) { return player::app_player(c.events).native_player_info(); }},
      {"stop_native_player",
       {},
       RunMode::Call,
       [](const Args&, CommandContext& c) { return player::app_player(c.events).stop_native_player(); }},
      // Typed: the core writes the message (see core/player/mpv_commands.h).
      {"send_mpv_command",
       {{"command", Text},
        {"seconds", OptNumber},
        {"mode", OptText},
        {"paused", OptFlag},
        {"level", OptNumber},
        {"track", OptU32}},
       RunMode::Task,
       [](const Args& a, CommandContext& c) {
         // One row serves every player command, so only the command name is required and the other
         // values are passed on as given or absent. They are matched by position too: seconds and
         // level are both optional numbers, and exchanging them would compile.
         return player::app_player(c.events).send_mpv_command({a.text("command"), a.opt_number("seconds"),
                                                               a.opt_text("mode"), a.opt_flag("paused"),
                                                               a.opt_number("level"), a.opt_u32("track")});
       }},
      {"get_mpv_all_positions",
       {},
       RunMode::Call,
       [](const Args&, CommandContext& c) { return player::app_player(c.events).mpv_positions(); }},
  };
  // Appends copies of the local rows, leaving what other families have already put in the table in
  // place.
  table.insert(table.end(), std::begin(rows), std::end(rows));
}

}  // namespace kestro::shell
