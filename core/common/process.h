// Child processes: the one way the core starts programs (external players,
// the system's tools). Implemented once for POSIX systems (process_posix.cpp)
// with one platform choice each in process_<platform>.cpp.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/common/result.h"

namespace kestro {

// "No such file or directory (os error 2)": the system's text for an error
// number, as the interface shows it.
std::string system_reason(int error);

struct SpawnRequest {
  std::filesystem::path program;  // a bare name is looked up on the program search path
  std::vector<std::string> args;  // without the program name
  bool keep_output = false;       // else standard output and error are discarded
  // Added to the inherited environment ("NAME", "value").
  std::vector<std::pair<std::string, std::string>> extra_environment;
};

// Starts the program with standard input discarded, default signal handling
// and none of the application's open files. The error is the system's reason.
Result<pid_t> spawn_process(const SpawnRequest& request);

enum class ExitCheck { Running, Ended, Failed };
// Non-blocking; reaps the process when it has ended.
ExitCheck check_exited(pid_t pid);
// Forced kill; harmless when the process has already ended.
void kill_process(pid_t pid);
// Blocks until the process has ended and reaps it.
void wait_process(pid_t pid);

struct ProcessOutput {
  int exit_status = -1;  // -1 when it did not end normally
  std::string out;
  std::string err;
  bool out_cut = false;  // standard output passed its limit: the program was killed
};

// Runs argv[0] (found on the search path) to its end, capturing standard
// output and error. When the command call running on this thread is
// cancelled, the program is killed. Errors: "program not found", else the
// system's reason. Blocks: call from a worker. A program whose standard
// output passes `output_limit` bytes is killed, and `out` ends at the limit.
Result<ProcessOutput> run_captured(const std::vector<std::string>& argv,
                                   std::size_t output_limit = static_cast<std::size_t>(-1));

namespace process_detail {
// The platform's way of keeping the application's open files out of a
// started program: adds the file actions, answers spawn flags to set.
short close_inherited_files(posix_spawn_file_actions_t& actions);
}  // namespace process_detail

}  // namespace kestro
