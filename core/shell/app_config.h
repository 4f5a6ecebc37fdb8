// The application's embedded configuration. Nothing here is read from disk.
#pragma once

#include <string_view>

namespace kestro::shell::config {

inline constexpr std::string_view kProductName = "KestroIPT";
// From the build's one version setting (project() in CMakeLists.txt).
inline constexpr std::string_view kVersion = KESTRO_VERSION;
inline constexpr int kVersionMajor = KESTRO_VERSION_MAJOR;
inline constexpr int kVersionMinor = KESTRO_VERSION_MINOR;
inline constexpr int kVersionPatch = KESTRO_VERSION_PATCH;
inline constexpr std::string_view kBundleId = "voz.ivovaruve.rav";
inline constexpr std::string_view kDescription = "A beautiful IPTV app supporting XtremeCode and M3U playlists";

// The page's own origin: the embedded interface is served from this scheme.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://localhost";
inline constexpr std::string_view kEntryUrl = "app://localhost/index.html";
// Commands travel as fetch() requests to this scheme.
inline constexpr std::string_view kIpcScheme = "ipc";
// Development builds load the interface from the Vite dev server instead.
inline constexpr std::string_view kDevServerOrigin = "http://localhost:1420";
inline constexpr std::string_view kDevServerUrl = "http://localhost:1420/";

struct WindowSpec {
  std::string_view label = "main";
  std::string_view title = "KestroIPT";
  int width = 1400;
  int height = 900;
  int min_width = 800;
  int min_height = 600;
};
inline constexpr WindowSpec kMainWindow{};

inline constexpr std::string_view kTrayIcon = "icons/iconTemplate.png";
inline constexpr std::string_view kTrayShowId = "show";
inline constexpr std::string_view kTrayQuitId = "quit";

}  // namespace kestro::shell::config
