/*
 * Starts a program with posix_spawn, then polls, kills or reaps it by pid. Spawning prepares file
 * actions, signal attributes, argv and environment, and hands them over in one call. A started
 * process has to be reaped once, by check_exited returning Ended or by wait_process; kill_process
 * only sends the signal.
 */
#include "core/player/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/player/spawn_platform.h"

extern char** environ;

namespace kestro::player {
namespace {

std::string system_reason(int error) {
  return std::system_category().message(error) + " (os error " + std::to_string(error) + ")";
}

// posix_spawn's C structures, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

Result<pid_t> spawn_process(const SpawnRequest& request) {
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!request.keep_output) {
    posix_spawn_file_actions_addopen(&setup.actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // File actions run in the order they were added, so standard error copies the descriptor just
    // opened on /dev/null.
    posix_spawn_file_actions_adddup2(&setup.actions_, STDOUT_FILENO, STDERR_FILENO);
  }
  // The player must not inherit the application's sockets and files.
  const short close_flags = close_inherited_files(setup.actions_);
  // The player starts with default signal handling and nothing blocked,
  // whatever the application's threads have set.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes_, &none);
  posix_spawnattr_setsigdefault(&setup.attributes_, &all);
  posix_spawnattr_setflags(&setup.attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | close_flags);

  // argv points into this string and into request.args, so both must stay unchanged until the
  // spawn call returns.
  const std::string program = request.program.string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> environment_entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : request.extra_environment) {
      // The "=" keeps longer names apart: replacing "LANG" drops "LANG=C" but leaves
      // "LANGUAGE=en".
      if (text.starts_with(name + "=")) replaced = true;
    }
    if (!replaced) environment_entries.emplace_back(text);
  }
  for (const auto& [name, value] : request.extra_environment) environment_entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once the vector is complete; growing it could move the strings and
  // leave them dangling.
  for (auto& entry : environment_entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &setup.actions_, &setup.attributes_, argv.data(), envp.data());
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (error != 0) return fail(system_reason(error));
  return pid;
}

ExitCheck check_exited(pid_t pid) {
  int status = 0;
  pid_t result;
  do {
    result = waitpid(pid, &status, WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == 0) return ExitCheck::Running;
  if (result == pid) return ExitCheck::Ended;
  // waitpid failed, for instance with ECHILD because the process was already reaped.
  return ExitCheck::Failed;
}

void kill_process(pid_t pid) {
  // kill() treats zero and negative values as process groups or broadcasts, so they must not get
  // through.
  if (pid > 0) ::kill(pid, SIGKILL);
}

void wait_process(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace kestro::player
