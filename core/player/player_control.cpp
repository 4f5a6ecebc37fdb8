/*
 * Launches mpv or VLC as a child process, follows it until it ends and takes it down on request.
 * Each such launch first runs stop(), then makes a folder for its files, spawns the program and
 * stores the process under a new launch number. Background threads carry that number or the
 * launch's own socket path, so a thread left over from an earlier launch does not act on a later
 * player. mpv gets its address over the control socket, VLC from a playlist file. stop() marks the
 * process before asking it to quit, which keeps the exit watcher silent.
 */
#include "core/player/player_control.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "core/common/event_names.h"
#include "core/common/process.h"
#include "core/player/launch_args.h"
#include "core/player/launch_guard.h"
#include "core/player/mpv_ipc.h"
#include "core/player/position_script.h"
#include "core/player/positions.h"
#include "core/player/private_folder.h"

namespace kestro::player {
namespace {

using namespace std::chrono_literals;

// Time mpv gets to quit by itself before the forced kill: it saves the
// position on the way out, which a kill would cut off. Checked that often.
constexpr auto kQuitBound = 1500ms;
constexpr auto kQuitCheckInterval = 10ms;
// The exit event can trail the player's real end by about this long.
constexpr auto kExitPollInterval = 500ms;
// mpv's control socket is up well within this; the address is handed over
// as soon as it listens.
constexpr auto kHandOverBound = 10s;
constexpr auto kHandOverRetry = 20ms;
// mpv's control socket is up by then; the seek repeats the start argument.
constexpr auto kResumeSeekDelay = 1500ms;

std::int64_t now_epoch_milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// With an error_code, exists() answers false instead of throwing, so a location that cannot be
// examined counts as absent.
bool file_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

// The killed process is waited for so it does not linger as a zombie.
void reap_in_background(pid_t pid) {
  // Detached because the wait can last as long as the player runs. The lambda holds nothing but
  // the pid, so it may outlive the PlayerControl.
  std::thread([pid] { wait_process(pid); }).detach();
}

// Whether the process ended (and was reaped) within `bound`.
bool ended_within(pid_t pid, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    // Checked before the deadline, so even a zero bound gets one look. Failed counts as ended:
    // there is no child left to wait for.
    if (check_exited(pid) != ExitCheck::Running) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kQuitCheckInterval);
  }
}

}  // namespace

PlayerEnvironment PlayerEnvironment::current() {
  return PlayerEnvironment{current_player_platform(), current_executable_folder(), file_exists};
}

Result<std::filesystem::path> PlayerEnvironment::current_runtime_folder() {
  std::error_code ec;
  auto temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return runtime_folder(UserEnvironment::current().xdg_runtime_dir, temp);
}

std::string mpv_socket_path(const std::filesystem::path& folder, std::int64_t epoch_milliseconds) {
  return (folder / ("kestro_mpv_socket_" + std::to_string(epoch_milliseconds))).string();
}

PlayerControl::PlayerControl(PlayerEnvironment environment, EventSink& events)
    : environment_(std::move(environment)), events_(events) {}

PlayerControl::~PlayerControl() {
  // Emptying the process slot first lets the hand-over and exit threads see their launch gone; the
  // join then runs while the mutexes and slots they use still exist.
  stop();
  threads_.stop_and_join();
}

// The result refers to environment_.platform instead of copying it, so it must not outlive this
// object.
PlayerLookup PlayerControl::lookup() const {
  return PlayerLookup{environment_.platform, environment_.executable_folder, environment_.exists};
}

Outcome PlayerControl::play_in_native_player(const NativePlayerOptions& options) {
  // Refused before anything else: a refused request leaves the running
  // player alone.
  if (auto address = check_address(clean_address(options.url)); !address) return fail(address.error());
  if (has_extra_args(options.mpv_extra_args)) {
    if (auto extra = check_extra_args(split_extra_args(*options.mpv_extra_args)); !extra) return fail(extra.error());
  }
  const auto choice = lookup().choose(options.preferred_player);
  if (!choice) return fail("No compatible video player found. Please install MPV or VLC.");
  switch (*choice) {
    // Reached when neither mpv nor VLC was found, whatever the preference. stop() has not run yet,
    // so a running player carries on.
    case PlayerKind::Iina:
      return fail("IINA support not fully implemented yet");
    case PlayerKind::Mpv:
      return launch_mpv(options);
    case PlayerKind::Vlc:
      return launch_vlc(options);
  }
  return fail("No compatible video player found. Please install MPV or VLC.");
}

// Expects stop() to have run: it deletes the previous folder and empties the slot. Overwriting a
// filled slot would leave the old folder on disk with no record of it.
Result<std::filesystem::path> PlayerControl::new_launch_folder() {
  auto parent = environment_.private_folder();
  if (!parent) return parent;
  auto folder = new_private_folder(parent.value(), "launch-");
  if (!folder) return folder;
  std::lock_guard lock(socket_mutex_);
  launch_folder_ = folder.value();
  return folder;
}

Outcome PlayerControl::launch_mpv(const NativePlayerOptions& options) {
  // Comes before the lookup and the spawn, so a launch that fails further down has still ended the
  // previous player.
  stop();
  const auto mpv = lookup().find(PlayerKind::Mpv);
  if (!mpv) return fail("MPV not found");

  const auto folder = new_launch_folder();
  if (!folder) return fail("Failed to start MPV: " + folder.error());
  const UserEnvironment user = environment_.user_environment();
  const std::string socket_path = mpv_socket_path(folder.value(), now_epoch_milliseconds());
  std::optional<std::filesystem::path> config;
  if (!has_extra_args(options.mpv_extra_args)) config = mpv_config_file(user, environment_.exists);
  const auto args = mpv_arguments(options, socket_path, config);

  // Must precede the spawn, since mpv loads its scripts folder at startup. Without a home or
  // executable folder the step is skipped and the launch goes on.
  if (auto scripts = mpv_scripts_folder(user); scripts && environment_.executable_folder) {
    install_position_script(*environment_.executable_folder / environment_.platform.script_source_folder, *scripts);
  }
  SpawnRequest request{*mpv, args, keeps_player_output(options.mpv_extra_args), {}};
  // What mpv writes (the position file, its socket, watch-later files)
  // holds stream addresses: the user's alone.
  request.private_files = true;
  if (auto positions = position_file(environment_.platform, user)) {
    (void)ensure_private_folder(positions->parent_path());
    tighten_file(*positions);
    request.extra_environment.emplace_back(kPositionFileVariable, positions->string());
  }

  {
    std::lock_guard lock(socket_mutex_);
    socket_ = socket_path;
  }
  auto started = spawn_process(request);
  // After a failed spawn the socket path and launch folder stay recorded; the next stop() clears
  // both.
  if (!started) return fail("Failed to start MPV: " + started.error());
  const std::uint64_t launch = record_process(started.value());
  // Started after record_process(): the thread compares its number with the process slot and would
  // give up at once if the slot were still empty. The captures are copies because `options` may be
  // gone when the thread runs.
  threads_.start([this, launch, socket_path, message = mpv_load_message(options.url)](std::stop_token token) {
    hand_over_address(launch, socket_path, message, token);
  });
  if (resumes(options)) {
    threads_.start([this, socket_path, position = *options.start_position](std::stop_token token) {
      seek_later(socket_path, position, token);
    });
  }
  return Reply{nlohmann::json("MPV started")};
}

// Leaves socket_ empty, as stop() cleared it. send_mpv_command() therefore answers that no mpv is
// active, and a later stop() goes straight to the kill without a quit message or a wait.
Outcome PlayerControl::launch_vlc(const NativePlayerOptions& options) {
  stop();
  const auto vlc = lookup().find(PlayerKind::Vlc);
  if (!vlc) return fail("VLC not found");
  // VLC has no control socket here: it reads the address from a playlist
  // file of the user's alone.
  const auto folder = new_launch_folder();
  if (!folder) return fail("Failed to start VLC: " + folder.error());
  const auto address_file = folder.value() / "address.m3u";
  if (auto written = write_private_file(address_file, address_file_text(options.url)); !written) {
    return fail("Failed to start VLC: " + written.error());
  }
  SpawnRequest request{*vlc, vlc_arguments(options, address_file.string()), false, {}};
  request.private_files = true;
  auto started = spawn_process(request);
  if (!started) return fail("Failed to start VLC: " + started.error());
  record_process(started.value());
  return Reply{nlohmann::json("VLC started")};
}

std::uint64_t PlayerControl::record_process(pid_t pid) {
  std::uint64_t launch;
  {
    std::lock_guard lock(process_mutex_);
    // Counting starts at 1. Number and pid are stored under one lock, so no thread sees the new
    // number with the old process.
    launch = ++launches_;
    process_ = RecordedPlayer{pid, launch};
  }
  threads_.start([this, launch](std::stop_token token) { watch_exit(launch, token); });
  return launch;
}

void PlayerControl::hand_over_address(std::uint64_t launch, const std::string& socket_path, const std::string& message,
                                      std::stop_token token) {
  const auto end = std::chrono::steady_clock::now() + kHandOverBound;
  const auto still_this_launch = [&] {
    std::lock_guard lock(process_mutex_);
    return process_ && process_->launch == launch && !process_->stopping;
  };
  while (still_this_launch()) {
    if (send_mpv_message(socket_path, message)) return;
    // Tested after a send attempt, so at least one is made while the launch is current. Pauses of
    // 20 ms allow up to about 500 attempts in the 10 s.
    if (std::chrono::steady_clock::now() >= end) break;
    if (!threads_.sleep_for(token, kHandOverRetry)) return;
  }
  // An mpv that never listened would idle forever with an empty window.
  std::lock_guard lock(process_mutex_);
  // Tested again because the loop also ends when the launch is over. While the lock is held and
  // `stopping` is false, neither watch_exit() nor stop() can reap this process, so the pid still
  // names it. The watcher later reports this end like any other.
  if (process_ && process_->launch == launch && !process_->stopping) kill_process(process_->pid);
}

void PlayerControl::watch_exit(std::uint64_t launch, std::stop_token token) {
  while (threads_.sleep_for(token, kExitPollInterval)) {
    std::lock_guard lock(process_mutex_);
    if (!process_ || process_->launch != launch || process_->stopping) return;
    switch (check_exited(process_->pid)) {
      case ExitCheck::Running:
        break;
      case ExitCheck::Failed:  // no longer ours to wait for: its number may be given to another process
      case ExitCheck::Ended:
        // Emitted with process_mutex_ held: a sink that called stop() or recorded_process() from
        // inside emit() would deadlock. The socket path and launch folder stay until the next
        // stop().
        events_.emit(event_names::kNativePlayerExit, nullptr);
        process_.reset();
        return;
    }
  }
}

void PlayerControl::seek_later(std::string socket_path, double position, std::stop_token token) {
  // No launch number is needed: the path lies in this launch's own folder, so a late seek cannot
  // reach a newer mpv.
  if (!threads_.sleep_for(token, kResumeSeekDelay)) return;
  (void)send_mpv_message(socket_path, mpv_seek_message(position));
}

// Does not call stop() and fills no slot: a recorded player keeps running, and stop() and
// send_mpv_command() do not reach the mpv started here.
Outcome PlayerControl::play_local_file(const std::string& file_path, const std::string& title) {
  if (auto address = check_address(file_path); !address) return fail(address.error());
  const auto mpv = lookup().find(PlayerKind::Mpv);
  if (!mpv) return fail("MPV not found. Please install MPV from https://mpv.io");
  auto started = spawn_process(SpawnRequest{*mpv, local_file_arguments(file_path, title), false, {}});
  if (!started) return fail("Failed to launch MPV: " + started.error() + ". Make sure MPV is installed.");
  // Not recorded or watched; only reaped when it ends.
  reap_in_background(started.value());
  return Reply{nlohmann::json("Playing " + title + " in MPV")};
}

Outcome PlayerControl::native_player_info() const { return Reply{lookup().info()}; }

Outcome PlayerControl::send_mpv_command(const MpvCommand& command) {
  auto message = mpv_control_message(command);
  if (!message) return fail(message.error());
  std::optional<std::string> path;
  {
    std::lock_guard lock(socket_mutex_);
    // Copied so that the send runs without the lock and a slow mpv does not hold up stop() or
    // recorded_socket().
    path = socket_;
  }
  if (!path) return fail("No active MPV instance");
  if (auto sent = send_mpv_message(*path, message.value()); !sent) return fail(sent.error());
  return Reply{nlohmann::json(nullptr)};
}

void PlayerControl::stop() {
  std::optional<RecordedPlayer> player;
  {
    // mpv quits by itself below; the exit watcher must not take that for
    // the player ending on its own.
    std::lock_guard lock(process_mutex_);
    if (process_) {
      process_->stopping = true;
      player = process_;
    }
  }
  std::optional<std::string> path;
  {
    std::lock_guard lock(socket_mutex_);
    path = socket_;
  }
  bool ended = false;
  if (path) {
    // Sent from its own thread so that a send that blocks cannot stretch the wait beyond
    // kQuitBound.
    std::thread([path = *path] { (void)send_mpv_message(path, mpv_quit_message()); }).detach();
    // Waits without a lock, so other callers are not blocked meanwhile. An mpv that leaves after
    // 40 ms gives true and is not killed; one that hangs gives false after 1500 ms.
    if (player) ended = ended_within(player->pid, kQuitBound);
  }

  {
    std::lock_guard process_lock(process_mutex_);
    // No lock was held during the wait: another stop() may have emptied the slot, or a newer
    // launch filled it. Neither may be killed here.
    if (process_ && player && process_->launch == player->launch) {
      process_.reset();  // emptied first: the exit watcher then stays silent
      // ended_within() has already reaped a process that ended, and its pid may belong to another
      // one by now.
      if (!ended) {
        kill_process(player->pid);
        reap_in_background(player->pid);
      }
    }
    std::lock_guard socket_lock(socket_mutex_);
    std::error_code ignored;
    if (socket_) {
      std::filesystem::remove(*socket_, ignored);
      socket_.reset();
    }
    if (launch_folder_) {
      std::filesystem::remove_all(*launch_folder_, ignored);
      launch_folder_.reset();
    }
  }
}

Outcome PlayerControl::stop_native_player() {
  stop();
  return Reply{nlohmann::json(nullptr)};
}

// Derives the path by the same rule launch_mpv() uses for the script's variable, so it needs no
// running player.
Outcome PlayerControl::mpv_positions() const {
  return read_mpv_positions(position_file(environment_.platform, environment_.user_environment()));
}

std::optional<pid_t> PlayerControl::recorded_process() const {
  std::lock_guard lock(process_mutex_);
  if (!process_) return std::nullopt;
  return process_->pid;
}

// A path here does not prove that mpv runs: it outlasts an mpv that quit by itself.
std::optional<std::string> PlayerControl::recorded_socket() const {
  std::lock_guard lock(socket_mutex_);
  return socket_;
}

}  // namespace kestro::player
