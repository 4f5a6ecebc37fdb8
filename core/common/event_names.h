// Names of the events the core pushes to the interface.
#pragma once

#include <string_view>

namespace kestro::event_names {

inline constexpr std::string_view kM3uDownloadProgress = "m3u_download_progress";
inline constexpr std::string_view kDownloadProgress = "download_progress";
inline constexpr std::string_view kNativePlayerExit = "native-player-exit";
inline constexpr std::string_view kReminderTriggered = "reminder-triggered";
inline constexpr std::string_view kMediaControl = "media-control";
// Shell events of the window.
inline constexpr std::string_view kDragDrop = "drag-drop";
inline constexpr std::string_view kWindowResized = "window-resized";
inline constexpr std::string_view kWindowMoved = "window-moved";
inline constexpr std::string_view kWindowCloseRequested = "window-close-requested";
inline constexpr std::string_view kAppQuitRequested = "app-quit-requested";

}  // namespace kestro::event_names
