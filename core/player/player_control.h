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
#include "core/player/background_threads.h"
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
  std::filesystem::path socket_folder = "/tmp";

  // The running program's platform table, executable folder and file system.
  static PlayerEnvironment current();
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
  Outcome send_mpv_command(std::string_view command);
  // Quit over the socket, 100 ms grace, forced kill, socket file deleted.
  // Never fails; a player stopped this way produces no exit event.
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
  void record_process(pid_t pid);
  void watch_exit(std::uint64_t launch, std::stop_token token);
  void seek_later(std::string socket_path, double position, std::stop_token token);

  PlayerEnvironment environment_;
  EventSink& events_;

  mutable std::mutex process_mutex_;
  std::optional<RecordedPlayer> process_;
  std::uint64_t launches_ = 0;
  mutable std::mutex socket_mutex_;
  std::optional<std::string> socket_;

  // Last member: its threads use the members above and end first.
  BackgroundThreads threads_;
};

}  // namespace kestro::player
