// Facts about the running system and process that the interface asks for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace kestro::shell {

// "linux", "darwin" or "win32".
std::string os_name();
// The processor as the update check names it: "x86_64", "aarch64", …
std::string cpu_arch();
// Maps a machine name as the system reports it ("amd64", "arm64", …) to the
// names above.
std::string normalize_arch(std::string_view machine);

struct ProgramOutput {
  int code = -1;  // exit status; -1 when ended by a signal
  std::string stdout_text;
  std::string stderr_text;
};

// Runs `program` (found on the program search path) with `args`, without a
// shell, and waits for it to end. Blocks: call from a worker.
Result<ProgramOutput> run_program(std::string_view program, const std::vector<std::string>& args);

// Starts this executable again with `args`, detached from this process.
Status start_new_instance(const std::vector<std::string>& args);

}  // namespace kestro::shell
