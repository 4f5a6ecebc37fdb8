// A player environment inside a temporary folder: its own HOME (with an mpv
// configuration that turns video and audio output off), runtime folder
// ($XDG_RUNTIME_DIR, which holds the sockets) and player location table.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "core/player/player_control.h"
#include "test_support.h"

namespace kestro::player::testing {

inline void write_executable(const fs::path& path, const std::string& text) {
  write_file(path, text);
  fs::permissions(path, fs::perms::owner_all);
}

inline bool process_gone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The permission bits and whether this user owns it (links not followed).
inline std::pair<mode_t, bool> mode_of(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {0, false};
  return {info.st_mode & 0777, info.st_uid == ::geteuid()};
}

inline std::vector<nlohmann::json> read_json_lines(const fs::path& path) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) {
    auto value = nlohmann::json::parse(line, nullptr, false);
    if (!value.is_discarded()) lines.push_back(std::move(value));
  }
  return lines;
}

class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("HOME", home().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("USERPROFILE");
    fs::create_directories(runtime());
    fs::permissions(runtime(), fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime().c_str(), 1);
    write_file(home() / ".config/mpv/mpv.conf", "vo=null\nao=null\n");
  }

  fs::path home() const { return dir.path() / "home"; }
  fs::path runtime() const { return dir.path() / "run"; }

  PlayerEnvironment environment(std::optional<fs::path> mpv, std::optional<fs::path> vlc,
                                std::optional<fs::path> iina = std::nullopt) const {
    PlayerPlatform platform = linux_player_platform();
    platform.bundled_mpv.clear();
    platform.system_mpv.clear();
    if (mpv) platform.system_mpv.push_back(*mpv);
    platform.vlc = vlc;
    platform.iina = iina;
    PlayerEnvironment env{platform, fs::path(KESTRO_BUILD_DIR), [](const fs::path& p) {
                            std::error_code ignored;
                            return fs::exists(p, ignored);
                          }};
    return env;
  }

  TempDir dir;
  RecordingEvents events;
};

}  // namespace kestro::player::testing
