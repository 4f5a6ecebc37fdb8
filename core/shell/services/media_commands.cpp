// The desktop's media controls, with their table row: the page tells what
// plays in the window; the desktop's requests come back as events.
// Event: "media-control" {action: "play" | "pause" | "playpause" | "stop" | "next" | "previous"}.
#include "core/common/event_names.h"
#include "core/shell/media_controls.h"
#include "core/shell/services/command_support.h"
#include "core/shell/services/service_commands.h"

namespace kestro::shell::services {
namespace {

Outcome update_media_session(const Args& a, ShellServices& s) {
  const auto state = playback_state_from(a.text("state"));
  if (!state) return fail("Failed to update the media controls: unknown state `" + a.text("state") + "`");
  if (!s.media) return null_value();
  NowPlaying now;
  now.state = *state;
  now.title = a.opt_text("title").value_or("");
  now.artist = a.opt_text("artist").value_or("");
  now.art_url = a.opt_text("artUrl").value_or("");
  now.can_next = a.opt_flag("canNext").value_or(false);
  now.can_previous = a.opt_flag("canPrevious").value_or(false);
  s.media->publish(now);
  return null_value();
}

}  // namespace

void add_media_commands(std::vector<CommandSpec>& table) {
  using enum ArgType;
  table.push_back({"media_session_update",
                   {{"state", Text},
                    {"title", OptText},
                    {"artist", OptText},
                    {"artUrl", OptText},
                    {"canNext", OptFlag},
                    {"canPrevious", OptFlag}},
                   RunMode::Call,
                   with_services(update_media_session)});
}

void on_media_action(MediaAction action, EventSink& events, Platform* platform) {
  if (action != MediaAction::Raise) {
    events.emit(event_names::kMediaControl, {{"action", action_name(action)}});
    return;
  }
  if (platform == nullptr) return;
  platform->show_window();
  platform->focus_window();
}

}  // namespace kestro::shell::services
