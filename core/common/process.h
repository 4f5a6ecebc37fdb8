// Child processes: the one way the core starts programs (external players,
// the system's tools). Implemented once for POSIX systems (process_posix.cpp)
// with one platform choice each in process_<platform>.cpp.
#pragma once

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
  // Files the program creates are readable by the user alone (umask 077):
  // a player's files hold stream addresses with their logins.
  bool private_files = false;
  // The program ends when the application does, however that ends. Only a
  // hand-over to the system (an installer's opener) outlives it.
  bool ends_with_application = true;
};

// Starts the program with standard input discarded, default signal handling
// and none of the application's open files. The error is the system's reason.
// A program that ends with the application is tied to the thread starting
// it (Linux's parent-death signal follows the thread): start it from the
// main thread or a pool worker, never from a short-lived thread.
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

struct CaptureOptions {
  std::string input;  // written to the program's standard input, which then ends
  bool ends_with_application = true;
  std::size_t output_limit = static_cast<std::size_t>(-1);  // standard output kept at most
};

// Runs argv[0] (found on the search path) to its end, capturing standard
// output and error. When the command call running on this thread is
// cancelled, the program is killed. Errors: "program not found", else the
// system's reason. Blocks: call from a worker. A program whose standard
// output passes `options.output_limit` bytes is killed, and `out` ends at the limit.
Result<ProcessOutput> run_captured(const std::vector<std::string>& argv, const CaptureOptions& options = {});

namespace process_detail {
// Steps of the started child between fork and exec: async-signal-safe only.
// Closes every descriptor from 3 up except `keep`; `highest` bounds a loop
// where the system has no call for it.
void close_inherited_files(int keep, int highest);
// Asks the system to end the child when `parent` (the starting thread) ends;
// answers false when the parent has already gone.
bool end_with_parent(pid_t parent);
}  // namespace process_detail

}  // namespace kestro
