/*
 * Turns what the page reports about playback into the values an MPRIS player shows, and desktop
 * requests back into actions. An update first gets its track number from the state before it;
 * comparing the two states then gives the names of the properties to announce. The functions keep
 * no state of their own, so the caller has to hold the last NowPlaying and pass it in.
 */
#include "core/shell/services/media_session.h"

#include <utility>

namespace kestro::shell {

std::optional<PlaybackState> playback_state_from(std::string_view text) {
  if (text == "playing") return PlaybackState::Playing;
  if (text == "paused") return PlaybackState::Paused;
  if (text == "stopped") return PlaybackState::Stopped;
  return std::nullopt;
}

std::string_view playback_status_name(PlaybackState state) {
  switch (state) {
    case PlaybackState::Playing:
      return "Playing";
    case PlaybackState::Paused:
      return "Paused";
    case PlaybackState::Stopped:
      break;
  }
  return "Stopped";
}

// The track number in the update is overwritten: it stays while title, artist and art match and
// otherwise goes up by one. With track 4 playing, a pause keeps 4, while a new programme name in
// the artist field makes it 5.
NowPlaying next_now_playing(const NowPlaying& before, NowPlaying update) {
  const bool same_item =
      update.title == before.title && update.artist == before.artist && update.art_url == before.art_url;
  update.track = same_item ? before.track : before.track + 1;
  return update;
}

std::vector<MetadataEntry> metadata_entries(const NowPlaying& now) {
  using Kind = MetadataEntry::Kind;
  // NoTrack is the path MPRIS reserves for having no current track. A stopped player reports it
  // even when a title is still set.
  if (now.state == PlaybackState::Stopped || now.title.empty()) {
    return {{"mpris:trackid", Kind::ObjectPath, "/org/mpris/MediaPlayer2/TrackList/NoTrack"}};
  }
  std::vector<MetadataEntry> entries{
      {"mpris:trackid", Kind::ObjectPath, "/org/kestroipt/track/" + std::to_string(now.track)},
      {"xesam:title", Kind::Text, now.title},
  };
  if (!now.artist.empty()) entries.push_back({"xesam:artist", Kind::TextList, now.artist});
  if (!now.art_url.empty()) entries.push_back({"mpris:artUrl", Kind::Text, now.art_url});
  return entries;
}

// False only when stopped with no title; a stopped item that still has its title can be started
// again.
bool can_play(const NowPlaying& now) { return now.state != PlaybackState::Stopped || !now.title.empty(); }

std::vector<std::string_view> changed_player_properties(const NowPlaying& before, const NowPlaying& after) {
  std::vector<std::string_view> names;
  if (before.state != after.state) names.emplace_back("PlaybackStatus");
  // Compares the built entries, not the fields, so a title change while stopped announces nothing:
  // both sides are NoTrack.
  if (metadata_entries(before) != metadata_entries(after)) names.emplace_back("Metadata");
  if (before.can_next != after.can_next) names.emplace_back("CanGoNext");
  if (before.can_previous != after.can_previous) names.emplace_back("CanGoPrevious");
  // Both names follow the one rule. Going from empty and stopped to playing "News" yields
  // PlaybackStatus, Metadata, CanPlay and CanPause.
  if (can_play(before) != can_play(after)) {
    names.emplace_back("CanPlay");
    names.emplace_back("CanPause");
  }
  return names;
}

std::optional<MediaAction> action_of_method(std::string_view method) {
  static constexpr std::pair<std::string_view, MediaAction> kMethods[] = {
      {"Play", MediaAction::Play},   {"Pause", MediaAction::Pause}, {"PlayPause", MediaAction::PlayPause},
      {"Stop", MediaAction::Stop},   {"Next", MediaAction::Next},   {"Previous", MediaAction::Previous},
      {"Raise", MediaAction::Raise},
  };
  for (const auto& [name, action] : kMethods) {
    if (name == method) return action;
  }
  return std::nullopt;
}

std::string_view action_name(MediaAction action) {
  switch (action) {
    case MediaAction::Play:
      return "play";
    case MediaAction::Pause:
      return "pause";
    case MediaAction::PlayPause:
      return "playpause";
    case MediaAction::Stop:
      return "stop";
    case MediaAction::Next:
      return "next";
    case MediaAction::Previous:
      return "previous";
    case MediaAction::Raise:
      break;
  }
  return "raise";
}

}  // namespace kestro::shell
