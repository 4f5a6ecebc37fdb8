// Which external players are installed and which one a launch uses. Pure
// functions of a location table and a file-exists test.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/player/player_platform.h"

namespace kestro::player {

using FileExists = std::function<bool(const std::filesystem::path&)>;

struct PlayerLookup {
  const PlayerPlatform& platform;
  std::optional<std::filesystem::path> executable_folder;
  FileExists exists;

  // The launchable location of mpv or VLC; IINA is never launchable.
  std::optional<std::filesystem::path> find(PlayerKind kind) const;
  bool iina_installed() const;
  // mpv, else VLC, else IINA.
  std::optional<PlayerKind> automatic_choice() const;
  // "mpv" or "vlc" when that player is installed, else the automatic choice.
  std::optional<PlayerKind> choose(const std::optional<std::string>& preferred) const;
  // {mpv_installed, vlc_installed, iina_installed, available_player}
  nlohmann::json info() const;
};

}  // namespace kestro::player
