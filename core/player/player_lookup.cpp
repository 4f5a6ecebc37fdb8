/*
 * Finds installed players by testing the platform table's locations in order, and picks one for a
 * launch. choose() and info() both build on find() and automatic_choice(), so what is reported as
 * available is what a launch without a preference would pick.
 */
#include "core/player/player_lookup.h"

namespace kestro::player {

std::optional<std::filesystem::path> PlayerLookup::find(PlayerKind kind) const {
  switch (kind) {
    case PlayerKind::Mpv:
      // An empty bundled path must be skipped: joined to the folder it would name the folder
      // itself, which exists.
      if (executable_folder && !platform.bundled_mpv.empty()) {
        // Kept as built (not normalised): it is what gets started.
        auto bundled = *executable_folder / platform.bundled_mpv;
        if (exists(bundled)) return bundled;
      }
      for (const auto& location : platform.system_mpv) {
        if (exists(location)) return location;
      }
      return std::nullopt;
    case PlayerKind::Vlc:
      if (platform.vlc && exists(*platform.vlc)) return platform.vlc;
      return std::nullopt;
    case PlayerKind::Iina:
      return std::nullopt;
  }
  return std::nullopt;
}

bool PlayerLookup::iina_installed() const { return platform.iina && exists(*platform.iina); }

std::optional<PlayerKind> PlayerLookup::automatic_choice() const {
  if (find(PlayerKind::Mpv)) return PlayerKind::Mpv;
  if (find(PlayerKind::Vlc)) return PlayerKind::Vlc;
  if (iina_installed()) return PlayerKind::Iina;
  return std::nullopt;
}

std::optional<PlayerKind> PlayerLookup::choose(const std::optional<std::string>& preferred) const {
  // An unset preference equals neither name and falls through, as does "iina". "vlc" with only mpv
  // installed gives mpv.
  if (preferred == "mpv" && find(PlayerKind::Mpv)) return PlayerKind::Mpv;
  if (preferred == "vlc" && find(PlayerKind::Vlc)) return PlayerKind::Vlc;
  return automatic_choice();
}

nlohmann::json PlayerLookup::info() const {
  const auto available = automatic_choice();
  return {
      {"mpv_installed", find(PlayerKind::Mpv).has_value()},
      {"vlc_installed", find(PlayerKind::Vlc).has_value()},
      {"iina_installed", iina_installed()},
      {"available_player", available ? nlohmann::json(player_name(*available)) : nlohmann::json(nullptr)},
  };
}

}  // namespace kestro::player
