/*
 * Turns environment variables and the platform's rule into the paths of mpv's configuration,
 * scripts and position file. The variables are read once into a UserEnvironment and passed along,
 * so the path functions depend on their arguments alone, and an undeterminable folder comes back
 * as an empty optional.
 */
#include "core/player/player_paths.h"

#include <cstdlib>

namespace kestro::player {
namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  // Unset and set-but-empty stay distinct; getenv's null must not reach the string constructor.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

UserEnvironment UserEnvironment::current() {
  return {variable("HOME"), variable("USERPROFILE"), variable("XDG_DATA_HOME"), variable("XDG_RUNTIME_DIR")};
}

std::optional<std::filesystem::path> UserEnvironment::home_folder() const {
  if (home) return std::filesystem::path(*home);
  if (userprofile) return std::filesystem::path(*userprofile);
  return std::nullopt;
}

std::optional<std::filesystem::path> mpv_config_file(const UserEnvironment& env, const FileExists& exists) {
  // Uses HOME alone: with just USERPROFILE set there is a scripts folder but no configuration
  // file.
  if (!env.home) return std::nullopt;
  const std::filesystem::path home(*env.home);
  for (const auto& candidate : {home / ".config/mpv/mpv.conf", home / ".mpv/mpv.conf"}) {
    if (exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> mpv_scripts_folder(const UserEnvironment& env) {
  auto home = env.home_folder();
  if (!home) return std::nullopt;
  return *home / ".config/mpv/scripts";
}

std::optional<std::filesystem::path> position_file(const PlayerPlatform& platform, const UserEnvironment& env) {
  std::optional<std::filesystem::path> base;
  switch (platform.position_folder) {
    case PositionFolderRule::AppSupportUnderHome:
      if (auto home = env.home_folder()) base = *home / "Library/Application Support";
      break;
    case PositionFolderRule::XdgDataHome:
      // The XDG rule: a relative XDG_DATA_HOME is ignored.
      if (env.xdg_data_home && std::filesystem::path(*env.xdg_data_home).is_absolute()) {
        // XDG_DATA_HOME=/data gives /data as the base; a relative "data" or an unset variable
        // gives <home>/.local/share.
        base = std::filesystem::path(*env.xdg_data_home);
      } else if (auto home = env.home_folder()) {
        base = *home / ".local/share";
      }
      break;
  }
  if (!base) return std::nullopt;
  return *base / kPositionFolderName / kPositionFileName;
}

}  // namespace kestro::player
