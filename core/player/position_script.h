// Installs the shipped position script into the user's mpv scripts folder,
// where mpv loads it by itself.
#pragma once

#include <filesystem>

namespace kestro::player {

// Copies <source_folder>/<script> into <scripts_folder> when the copy there
// is missing or older. Failures are ignored: a launch never depends on it.
void install_position_script(const std::filesystem::path& source_folder, const std::filesystem::path& scripts_folder);

}  // namespace kestro::player
