// The per-user folders of the application, named after the bundle identifier.
#pragma once

#include <filesystem>

namespace kestro::shell {

struct AppFolders {
  std::filesystem::path data;       // application data (playlists, web storage)
  std::filesystem::path config;     // configuration (SQLite databases)
  std::filesystem::path cache;      // caches of the web view
  std::filesystem::path downloads;  // the user's downloads folder
  std::filesystem::path home;
  std::filesystem::path temp;  // the system's temporary folder
};

// Resolved from the environment each time; folders are not created here.
AppFolders app_folders();

}  // namespace kestro::shell
