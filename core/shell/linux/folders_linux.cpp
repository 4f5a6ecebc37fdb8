/*
 * Fills in the folders from GLib's XDG lookups, placing the application's own ones under the
 * bundle identifier.
 */
#include <glib.h>

#include "core/shell/app_config.h"
#include "core/shell/folders.h"

namespace kestro::shell {

AppFolders app_folders() {
  const std::filesystem::path bundle(config::kBundleId);
  AppFolders folders;
  folders.home = g_get_home_dir();
  folders.temp = g_get_tmp_dir();
  folders.data = std::filesystem::path(g_get_user_data_dir()) / bundle;
  folders.config = std::filesystem::path(g_get_user_config_dir()) / bundle;
  folders.cache = std::filesystem::path(g_get_user_cache_dir()) / bundle;
  // Null when the user's folder settings name no downloads folder; the fallback is then
  // "Downloads" in the home folder.
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  folders.downloads = downloads != nullptr ? std::filesystem::path(downloads) : folders.home / "Downloads";
  return folders;
}

}  // namespace kestro::shell
