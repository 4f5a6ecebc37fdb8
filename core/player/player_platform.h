// Where the external players live and where mpv's position file goes, per
// platform. The tables are plain data so every platform's rules can be
// checked on any machine; current_player_platform() is the one place that
// picks the table of the platform being built.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestro::player {

enum class PlayerKind { Mpv, Vlc, Iina };

// Fixed names: "mpv", "vlc", "iina".
std::string player_name(PlayerKind kind);

// How the folder of the position file is derived from the user's folders.
enum class PositionFolderRule {
  AppSupportUnderHome,  // <home>/Library/Application Support/<id>
  XdgDataHome,          // $XDG_DATA_HOME/<id>, else <home>/.local/share/<id>
};

struct PlayerPlatform {
  // mpv copy shipped with the application, relative to the executable's folder.
  std::filesystem::path bundled_mpv;
  // System-wide mpv locations, in lookup order.
  std::vector<std::filesystem::path> system_mpv;
  std::optional<std::filesystem::path> vlc;
  std::optional<std::filesystem::path> iina;  // presence only; never launched
  // Folder of the shipped position script, relative to the executable's folder.
  std::filesystem::path script_source_folder;
  PositionFolderRule position_folder;
};

PlayerPlatform macos_player_platform();
PlayerPlatform linux_player_platform();

// The table of the platform this program was built for.
const PlayerPlatform& current_player_platform();
// The folder of the running executable, when it can be found.
std::optional<std::filesystem::path> current_executable_folder();

}  // namespace kestro::player
