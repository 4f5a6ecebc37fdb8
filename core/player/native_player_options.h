// The interface's options for one external-player launch, as the command
// bridge delivers them. An absent value means "use the default".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestro::player {

struct NativePlayerOptions {
  std::string url;
  std::string title;  // accepted, not passed to the player
  std::optional<std::int32_t> x;
  std::optional<std::int32_t> y;
  std::optional<std::int32_t> width;
  std::optional<std::int32_t> height;
  std::optional<std::string> preferred_player;
  std::optional<bool> hardware_acceleration;  // mpv --hwdec, VLC --avcodec-hw; absent: on
  std::optional<std::uint32_t> buffer_size;   // seconds
  std::optional<std::string> user_agent;
  std::optional<std::string> referer;
  std::optional<std::string> aspect_ratio;    // mpv only
  std::optional<std::string> mpv_extra_args;  // mpv only
  std::optional<std::int32_t> volume_on_start;
  std::optional<bool> use_stream_caching;
  std::optional<double> start_position;  // seconds; mpv only
};

}  // namespace kestro::player
