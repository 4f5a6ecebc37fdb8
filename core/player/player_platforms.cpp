#include "core/player/player_platform.h"

namespace kestro::player {

std::string player_name(PlayerKind kind) {
  switch (kind) {
    case PlayerKind::Mpv:
      return "mpv";
    case PlayerKind::Vlc:
      return "vlc";
    case PlayerKind::Iina:
      return "iina";
  }
  return "";
}

PlayerPlatform macos_player_platform() {
  // The application bundle carries an x86-64 build of mpv.
  return PlayerPlatform{
      .bundled_mpv = "../Resources/resources/mac-players/mpv-x86/mpv.app/Contents/MacOS/mpv",
      .system_mpv = {"/opt/homebrew/bin/mpv", "/usr/local/bin/mpv"},
      .vlc = "/Applications/VLC.app/Contents/MacOS/VLC",
      .iina = "/Applications/IINA.app/Contents/MacOS/iina-cli",
      .script_source_folder = "../Resources/resources/mpv-scripts",
      .position_folder = PositionFolderRule::AppSupportUnderHome,
  };
}

PlayerPlatform linux_player_platform() {
  // A package may ship its own mpv in players/ beside the executable; the
  // position script is installed into mpv-scripts/ beside it by the build.
  return PlayerPlatform{
      .bundled_mpv = "players/mpv",
      .system_mpv = {"/usr/bin/mpv", "/usr/local/bin/mpv"},
      .vlc = "/usr/bin/vlc",
      .iina = std::nullopt,
      .script_source_folder = "mpv-scripts",
      .position_folder = PositionFolderRule::XdgDataHome,
  };
}

}  // namespace kestro::player
