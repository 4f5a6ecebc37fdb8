// The one external player the application controls: launching it (mpv or
// VLC), talking to mpv over its control socket, noticing its end, stopping
// it, and reading mpv's saved positions.
//
// Two slots describe the running player: the process slot (the recorded
// process) and the socket slot (mpv's control socket path). Each has its own
// lock; code that needs both takes the process slot's first.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/event_sink.h"
#include "core/common/reply.h"
#include "core/common/result.h"
#include "core/player/background_threads.h"
#include "core/player/mpv_commands.h"
#include "core/player/native_player_options.h"
#include "core/player/player_lookup.h"
#include "core/player/player_paths.h"
#include "core/player/player_platform.h"

namespace kestro::player {

struct PlayerEnvironment {
  PlayerPlatform platform;
  std::optional<std::filesystem::path> executable_folder;
  FileExists exists;
  std::function<UserEnvironment()> user_environment = UserEnvironment::current;
  // The 0700 folder that holds each launch's own folder (socket, address).
  std::function<Result<std::filesystem::path>()> private_folder = current_runtime_folder;

  // The running program's platform table, executable folder and file system.
  static PlayerEnvironment current();
  // runtime_folder() of the user's environment and the system's temporary folder.
  static Result<std::filesystem::path> current_runtime_folder();
};

// "<folder>/kestro_mpv_socket_<milliseconds since the epoch>"
std::string mpv_socket_path(const std::filesystem::path& folder, std::int64_t epoch_milliseconds);

class PlayerControl {
 public:
  // `events` receives "native-player-exit" from watcher threads and must
  // outlive this object.
  PlayerControl(PlayerEnvironment environment, EventSink& events);
  // Stops the player and joins every thread this object started.
  ~PlayerControl();
  PlayerControl(const PlayerControl&) = delete;
  PlayerControl& operator=(const PlayerControl&) = delete;

  Outcome play_in_native_player(const NativePlayerOptions& options);
  Outcome play_local_file(const std::string& file_path, const std::string& title);
  Outcome native_player_info() const;
  // Only the typed commands of mpv_commands.h reach mpv.
  Outcome send_mpv_command(const MpvCommand& command);
  // Quit over the socket; mpv gets up to kQuitBound to leave (its position
  // script saves on the way out), then a forced kill; the launch's files
  // are deleted. Never fails; a player stopped this way produces no exit event.
  void stop();
  Outcome stop_native_player();  // stop(), answering null
  Outcome mpv_positions() const;

  std::optional<pid_t> recorded_process() const;
  std::optional<std::string> recorded_socket() const;

 private:
  struct RecordedPlayer {
    pid_t pid;
    std::uint64_t launch;   // tells launches apart even if a process id is reused
    bool stopping = false;  // asked to quit: its end is not reported
  };

  PlayerLookup lookup() const;
  Outcome launch_mpv(const NativePlayerOptions& options);
  Outcome launch_vlc(const NativePlayerOptions& options);
  // A new 0700 folder for this launch (mpv's socket, VLC's address file);
  // recorded so the stop procedure deletes it.
  Result<std::filesystem::path> new_launch_folder();
  std::uint64_t record_process(pid_t pid);  // answers the launch's number
  // Sends mpv the address (`message`) once its socket listens; kills an mpv
  // that never does.
  void hand_over_address(std::uint64_t launch, const std::string& socket_path, const std::string& message,
                         std::stop_token token);
  void watch_exit(std::uint64_t launch, std::stop_token token);
  void seek_later(std::string socket_path, double position, std::stop_token token);

  PlayerEnvironment environment_;
  EventSink& events_;

  mutable std::mutex process_mutex_;
  std::optional<RecordedPlayer> process_;
  std::uint64_t launches_ = 0;
  mutable std::mutex socket_mutex_;
  std::optional<std::string> socket_;
  std::optional<std::filesystem::path> launch_folder_;  // with socket_mutex_

  // Last member: its threads use the members above and end first.
  BackgroundThreads threads_;
};

}  // namespace kestro::player
