/*
 * Copies the position script into mpv's scripts folder if needed, using error codes throughout so
 * that file system failures do not throw.
 */
#include "core/player/position_script.h"

#include <system_error>

#include "core/player/player_paths.h"

namespace kestro::player {

void install_position_script(const std::filesystem::path& source_folder, const std::filesystem::path& scripts_folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::create_directories(scripts_folder, error);
  const fs::path source = source_folder / kPositionScriptName;
  if (!fs::exists(source, error)) return;
  const fs::path target = scripts_folder / kPositionScriptName;

  bool copy = !fs::exists(target, error);
  if (!copy) {
    std::error_code source_error;
    std::error_code target_error;
    const auto source_time = fs::last_write_time(source, source_error);
    const auto target_time = fs::last_write_time(target, target_error);
    // Unreadable times lead to a copy. Equal times do not, and a target newer than the source,
    // such as one the user edited, is kept.
    copy = source_error || target_error || source_time > target_time;
  }
  if (copy) fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
}

}  // namespace kestro::player
