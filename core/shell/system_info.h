// Facts about the running system and process that the interface asks for.
#pragma once

#include <filesystem>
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

// Hands an installer to the system's opener (the package goes to the user's
// software installer) and waits for the opener. The opener outlives the
// application. Fails with "The installer could not be opened (<reason>)".
// Blocks: call from a worker.
Status open_installer(const std::filesystem::path& file);

// Starts this executable again with `args`, detached from this process.
Status start_new_instance(const std::vector<std::string>& args);

}  // namespace kestro::shell
