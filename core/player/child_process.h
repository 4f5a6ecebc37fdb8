// Starting and ending external player processes (POSIX).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/common/result.h"

namespace kestro::player {

struct SpawnRequest {
  std::filesystem::path program;
  std::vector<std::string> args;  // without the program name
  bool keep_output = false;       // else standard output and error are discarded
  // Added to the inherited environment ("NAME", "value").
  std::vector<std::pair<std::string, std::string>> extra_environment;
};

// Starts the program with standard input discarded. The error is the
// system's reason.
Result<pid_t> spawn_process(const SpawnRequest& request);

enum class ExitCheck { Running, Ended, Failed };
// Non-blocking; reaps the process when it has ended.
ExitCheck check_exited(pid_t pid);
// Forced kill; harmless when the process has already ended.
void kill_process(pid_t pid);
// Blocks until the process has ended and reaps it.
void wait_process(pid_t pid);

}  // namespace kestro::player
