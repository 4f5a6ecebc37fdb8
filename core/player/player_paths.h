// The user's files the player module touches: mpv's configuration file, its
// scripts folder and the position file the position script writes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/player/player_lookup.h"
#include "core/player/player_platform.h"

namespace kestro::player {

inline constexpr const char* kPositionScriptName = "zozedivure-timestamp.lua";
inline constexpr const char* kPositionFolderName = "der.irizareduv.ari";
inline constexpr const char* kPositionFileName = "mpv-position.json";
// Tells the position script where to write; the core and the script then
// agree on one path.
inline constexpr const char* kPositionFileVariable = "KESTRO_MPV_POSITION_FILE";

// The environment variables that decide the user's folders.
struct UserEnvironment {
  std::optional<std::string> home;
  std::optional<std::string> userprofile;
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> xdg_runtime_dir = std::nullopt;

  static UserEnvironment current();
  // HOME, else USERPROFILE.
  std::optional<std::filesystem::path> home_folder() const;
};

// The first existing of <HOME>/.config/mpv/mpv.conf and <HOME>/.mpv/mpv.conf.
std::optional<std::filesystem::path> mpv_config_file(const UserEnvironment& env, const FileExists& exists);
// <home>/.config/mpv/scripts
std::optional<std::filesystem::path> mpv_scripts_folder(const UserEnvironment& env);
std::optional<std::filesystem::path> position_file(const PlayerPlatform& platform, const UserEnvironment& env);

}  // namespace kestro::player
