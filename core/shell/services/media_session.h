// What the desktop's media controls (MPRIS on Linux) are told about the item
// playing in the window, and the rules that turn it into their properties.
// Plain code: the bus backend only copies these answers into its own types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::shell {

enum class PlaybackState { Stopped, Playing, Paused };

struct NowPlaying {
  PlaybackState state = PlaybackState::Stopped;
  std::string title;
  std::string artist;  // the programme on air for a live channel
  std::string art_url;
  bool can_next = false;
  bool can_previous = false;
  std::uint64_t track = 0;  // numbers the item; a new item gets a new track id
};

// What the desktop asks for. Raise is the core's own job (show the window);
// the others go to the page.
enum class MediaAction { Play, Pause, PlayPause, Stop, Next, Previous, Raise };

std::optional<PlaybackState> playback_state_from(std::string_view text);  // "playing", "paused", "stopped"
std::string_view playback_status_name(PlaybackState state);               // "Playing", "Paused", "Stopped"

// The new state after the page's update: another title, artist or art makes
// another track.
NowPlaying next_now_playing(const NowPlaying& before, NowPlaying update);

struct MetadataEntry {
  enum class Kind { Text, TextList, ObjectPath };
  std::string key;
  Kind kind;
  std::string value;
  bool operator==(const MetadataEntry&) const = default;
};
// The Metadata property: the track id always, title, artist and art when known.
std::vector<MetadataEntry> metadata_entries(const NowPlaying& now);

// The Player interface's properties that differ between two states, in the
// order they are sent.
std::vector<std::string_view> changed_player_properties(const NowPlaying& before, const NowPlaying& after);
// Play and Pause make sense once something is in the player.
bool can_play(const NowPlaying& now);

// The action of a method of the root or Player interface; none for the
// others (Quit, Seek, SetPosition, OpenUri are not offered).
std::optional<MediaAction> action_of_method(std::string_view method);
// The name the page receives in the "media-control" event.
std::string_view action_name(MediaAction action);

}  // namespace kestro::shell
