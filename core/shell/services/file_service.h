// Text files and folders for the interface, inside the path scope.
#pragma once

#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/shell/services/path_scope.h"

namespace kestro::shell::files {

// Text files larger than this are refused instead of being read whole.
inline constexpr std::uintmax_t kMaxTextFile = 512ull * 1024 * 1024;

Result<std::string> read_text(std::string_view path, const PathScope& scope);
// Creates the file's missing parent folders; replaces the file atomically.
Status write_text(std::string_view path, std::string_view contents, const PathScope& scope);
// Creates the folder and its missing parents; an existing folder is fine.
Status create_dir(std::string_view path, const PathScope& scope);
// False for a path outside the scope as for a missing one.
bool exists(std::string_view path, const PathScope& scope);
// Removes a file or a folder with its contents; a missing path is fine.
// A scope root itself is never removed.
Status remove(std::string_view path, const PathScope& scope);

}  // namespace kestro::shell::files
