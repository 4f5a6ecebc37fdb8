#pragma once

namespace kestro::shell {

// Builds the shell, opens the main window and runs the event loop. Returns
// the process exit status.
int run(int argc, char** argv);

}  // namespace kestro::shell
