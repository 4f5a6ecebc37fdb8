// Runs a program found on the search path with an argument vector (no
// shell), capturing its standard output and standard error. When the command
// call running on this thread is cancelled, the program is killed.
#pragma once

#include <string>
#include <vector>

namespace kestro::net {

struct ProcessOutput {
  bool started = false;
  int exit_status = -1;  // -1 when it did not end normally
  std::string out;
  std::string err;
};

ProcessOutput run_process(const std::vector<std::string>& argv);

}  // namespace kestro::net
