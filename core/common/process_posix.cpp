#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

#include "core/common/cancel.h"
#include "core/common/owned.h"
#include "core/common/process.h"

extern char** environ;

namespace kestro {
namespace {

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

// Where the child's standard output and error go when they are captured.
struct CapturePipes {
  int out = -1;
  int err = -1;
};

std::vector<std::string> environment_with(const SpawnRequest& request) {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : request.extra_environment) {
      if (text.starts_with(name + "=")) replaced = true;
    }
    if (!replaced) entries.emplace_back(text);
  }
  for (const auto& [name, value] : request.extra_environment) entries.push_back(name + "=" + value);
  return entries;
}

// The spawn error number on failure.
Result<pid_t> start(const SpawnRequest& request, CapturePipes capture, int& error) {
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (capture.out >= 0) {
    posix_spawn_file_actions_adddup2(&setup.actions_, capture.out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions_, capture.err, STDERR_FILENO);
  } else if (!request.keep_output) {
    posix_spawn_file_actions_addopen(&setup.actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions_, STDOUT_FILENO, STDERR_FILENO);
  }
  // The program must not inherit the application's sockets and files.
  const short close_flags = process_detail::close_inherited_files(setup.actions_);
  // It starts with default signal handling and nothing blocked, whatever
  // the application's threads have set.
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes_, &none);
  posix_spawnattr_setsigdefault(&setup.attributes_, &all);
  posix_spawnattr_setflags(&setup.attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | close_flags);

  const std::string program = request.program.string();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = environment_with(request);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawnp takes a path with a slash as it is.
  error = posix_spawnp(&pid, program.c_str(), &setup.actions_, &setup.attributes_, argv.data(), envp.data());
  if (error != 0) return fail(system_reason(error));
  return pid;
}

}  // namespace

std::string system_reason(int error) {
  return std::system_category().message(error) + " (os error " + std::to_string(error) + ")";
}

Result<pid_t> spawn_process(const SpawnRequest& request) {
  int error = 0;
  return start(request, {}, error);
}

ExitCheck check_exited(pid_t pid) {
  int status = 0;
  pid_t result;
  do {
    result = waitpid(pid, &status, WNOHANG);
  } while (result < 0 && errno == EINTR);
  if (result == 0) return ExitCheck::Running;
  if (result == pid) return ExitCheck::Ended;
  return ExitCheck::Failed;
}

void kill_process(pid_t pid) {
  if (pid > 0) ::kill(pid, SIGKILL);
}

void wait_process(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

Result<ProcessOutput> run_captured(const std::vector<std::string>& argv, std::size_t output_limit) {
  if (argv.empty()) return fail("program not found");
  int out_pipe[2];
  int err_pipe[2];
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return fail(system_reason(errno));
  OwnedFd out_read(out_pipe[0]), out_write(out_pipe[1]);
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return fail(system_reason(errno));
  OwnedFd err_read(err_pipe[0]), err_write(err_pipe[1]);

  int error = 0;
  const auto started = start(SpawnRequest{argv[0], {argv.begin() + 1, argv.end()}, false, {}},
                             {out_write.get(), err_write.get()}, error);
  // Only the child writes: the pipes end when it does.
  out_write.reset();
  err_write.reset();
  if (!started) return fail(error == ENOENT ? "program not found" : started.error());
  const pid_t pid = started.value();

  // Read both streams together so neither pipe fills up and stalls the child.
  ProcessOutput result;
  OwnedFd* sources[2] = {&out_read, &err_read};
  std::string* sinks[2] = {&result.out, &result.err};
  char buffer[64 * 1024];
  bool killed = false;
  while (out_read || err_read) {
    pollfd fds[2] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}};
    // Looks up now and then: a call the page gave up on ends its program.
    const int ready = poll(fds, 2, 200);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (!killed && cancel_requested()) {
      ::kill(pid, SIGKILL);
      killed = true;
    }
    if (ready == 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
        if (i == 0 && result.out.size() > output_limit && !result.out_cut) {
          result.out.resize(output_limit);
          result.out_cut = true;
          ::kill(pid, SIGKILL);
          killed = true;
          out_read.reset();  // nothing more is kept
        }
      } else if (n == 0 || errno != EINTR) {
        sources[i]->reset();
      }
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace kestro
