#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/common/cancel.h"
#include "core/common/owned.h"
#include "core/common/process.h"

extern char** environ;

namespace kestro {
namespace {

// Where the child's standard streams come from and go to.
struct ChildStreams {
  int input = -1;  // -1: /dev/null
  int out = -1;    // -1 with `err` -1: /dev/null, unless the output is kept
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

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The program as exec takes it: a name without a slash is looked up on the
// search path here, before the fork.
std::optional<std::string> resolve_program(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* search = std::getenv("PATH");
  const std::string_view path = search != nullptr ? search : "/bin:/usr/bin";
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = path.find(':', begin);
    std::string folder(path.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + program;
    if (is_executable_file(candidate)) return candidate;
    if (end == std::string_view::npos) return std::nullopt;
    begin = end + 1;
  }
}

int open_null(int flags) {
  int fd;
  do {
    fd = ::open("/dev/null", flags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Tells the parent the child's error number and ends the child.
[[noreturn]] void give_up(int report) {
  const int error = errno;
  (void)!::write(report, &error, sizeof error);
  ::_exit(127);
}

// The child between fork and exec: async-signal-safe calls only. On failure
// the error number goes to `report` and the child ends.
[[noreturn]] void become_program(const char* program, char* const* argv, char* const* envp, ChildStreams streams,
                                 bool keep_output, const SpawnRequest& request, pid_t parent, int report, int highest) {
  // Default signal handling and nothing blocked, whatever the application's
  // threads have set.
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) ::signal(signal, SIG_DFL);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  const int input = streams.input >= 0 ? streams.input : open_null(O_RDONLY);
  if (input < 0 || ::dup2(input, STDIN_FILENO) < 0) give_up(report);
  if (streams.out >= 0) {
    if (::dup2(streams.out, STDOUT_FILENO) < 0 || ::dup2(streams.err, STDERR_FILENO) < 0) give_up(report);
  } else if (!keep_output) {
    const int null_out = open_null(O_WRONLY);
    if (null_out < 0 || ::dup2(null_out, STDOUT_FILENO) < 0 || ::dup2(null_out, STDERR_FILENO) < 0) give_up(report);
  }
  if (request.private_files) ::umask(077);
  if (request.ends_with_application && !process_detail::end_with_parent(parent)) ::_exit(127);
  // The program must not inherit the application's sockets and files; the
  // report pipe closes itself at exec.
  process_detail::close_inherited_files(report, highest);
  ::execve(program, argv, envp);
  give_up(report);
}

// The spawn error number on failure.
Result<pid_t> start(const SpawnRequest& request, ChildStreams streams, int& error) {
  const auto program = resolve_program(request.program.string());
  if (!program) {
    error = ENOENT;
    return fail(system_reason(error));
  }
  std::vector<char*> argv;
  const std::string name = request.program.string();
  argv.push_back(const_cast<char*>(name.c_str()));
  for (const auto& arg : request.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = environment_with(request);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const long open_max = ::sysconf(_SC_OPEN_MAX);
  const int highest = open_max > 0 && open_max < 65536 ? static_cast<int>(open_max) : 65536;

  int report_pipe[2];
  if (::pipe2(report_pipe, O_CLOEXEC) != 0) {
    error = errno;
    return fail(system_reason(error));
  }
  OwnedFd report_read(report_pipe[0]), report_write(report_pipe[1]);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = errno;
    return fail(system_reason(error));
  }
  if (pid == 0) {
    become_program(program->c_str(), argv.data(), envp.data(), streams, request.keep_output, request, parent,
                   report_write.get(), highest);
  }
  report_write.reset();
  // Nothing to read: exec succeeded and closed the pipe. An error number:
  // the child could not become the program and has ended.
  int child_error = 0;
  ssize_t got;
  do {
    got = ::read(report_read.get(), &child_error, sizeof child_error);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof child_error)) {
    wait_process(pid);
    error = child_error;
    return fail(system_reason(error));
  }
  return pid;
}

// Feeds `input` to the child and collects its output until both output
// streams end; the input stream is closed once written (or refused).
void exchange(pid_t pid, const CaptureOptions& options, OwnedFd& input_write, OwnedFd& out_read, OwnedFd& err_read,
              ProcessOutput& result) {
  std::string_view input = options.input;
  OwnedFd* sources[2] = {&out_read, &err_read};
  std::string* sinks[2] = {&result.out, &result.err};
  char buffer[64 * 1024];
  bool killed = false;
  if (input.empty()) input_write.reset();
  while (out_read || err_read) {
    pollfd fds[3] = {{out_read.get(), POLLIN, 0}, {err_read.get(), POLLIN, 0}, {input_write.get(), POLLOUT, 0}};
    // Looks up now and then: a call the page gave up on ends its program.
    const int ready = poll(fds, 3, 200);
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
        if (i == 0 && result.out.size() > options.output_limit && !result.out_cut) {
          result.out.resize(options.output_limit);
          result.out_cut = true;
          ::kill(pid, SIGKILL);
          killed = true;
          out_read.reset();  // nothing more is kept
        }
      } else if (n == 0 || errno != EINTR) {
        sources[i]->reset();
      }
    }
    if (fds[2].fd >= 0 && fds[2].revents != 0) {
      // A child that stops reading is an error value here, not SIGPIPE.
      const ssize_t n = ::send(fds[2].fd, input.data(), input.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      if (input.empty() || (n < 0 && errno != EINTR && errno != EAGAIN)) input_write.reset();
    }
  }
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

Result<ProcessOutput> run_captured(const std::vector<std::string>& argv, const CaptureOptions& options) {
  if (argv.empty()) return fail("program not found");
  // Standard input is a socket so that writing to a child that has stopped
  // reading cannot raise SIGPIPE.
  int in_pair[2];
  int out_pipe[2];
  int err_pipe[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) return fail(system_reason(errno));
  OwnedFd input_read(in_pair[0]), input_write(in_pair[1]);
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return fail(system_reason(errno));
  OwnedFd out_read(out_pipe[0]), out_write(out_pipe[1]);
  if (pipe2(err_pipe, O_CLOEXEC) != 0) return fail(system_reason(errno));
  OwnedFd err_read(err_pipe[0]), err_write(err_pipe[1]);

  SpawnRequest request{argv[0], {argv.begin() + 1, argv.end()}, false, {}};
  request.ends_with_application = options.ends_with_application;
  int error = 0;
  const auto started = start(request, {input_read.get(), out_write.get(), err_write.get()}, error);
  // Only the child holds these ends now: the pipes end when it does.
  input_read.reset();
  out_write.reset();
  err_write.reset();
  if (!started) return fail(error == ENOENT ? "program not found" : started.error());
  const pid_t pid = started.value();

  ProcessOutput result;
  exchange(pid, options, input_write, out_read, err_read, result);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace kestro
