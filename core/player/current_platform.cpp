// The one platform-selection point of the player module.
#include <system_error>

#include "core/player/player_platform.h"

#if defined(__APPLE__)
#include <mach-o/dyld.h>

#include <vector>
#endif

namespace kestro::player {

#if defined(__APPLE__)

const PlayerPlatform& current_player_platform() {
  // Built on the first call and kept until exit, so callers may hold the reference.
  static const PlayerPlatform platform = macos_player_platform();
  return platform;
}

std::optional<std::filesystem::path> current_executable_folder() {
  std::uint32_t size = 0;
  // With no buffer and size 0 the call copies nothing and stores the required length in size.
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size + 1, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) != 0) return std::nullopt;
  return std::filesystem::path(buffer.data()).parent_path();
}

#else

const PlayerPlatform& current_player_platform() {
  static const PlayerPlatform platform = linux_player_platform();
  return platform;
}

std::optional<std::filesystem::path> current_executable_folder() {
  std::error_code error;
  // The link names the running program; the error_code overload turns a failed read into nullopt
  // rather than an exception.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return exe.parent_path();
}

#endif

}  // namespace kestro::player
