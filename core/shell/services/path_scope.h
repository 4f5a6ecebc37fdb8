// Which paths the interface's file services may touch: anything under the
// application data, home, downloads and temporary folders. Relative paths
// are taken relative to the application data folder.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/common/result.h"

namespace kestro::shell {

struct PathScope {
  std::filesystem::path base;                // relative paths resolve here
  std::vector<std::filesystem::path> roots;  // allowed folders, any depth
};

// The absolute path `requested` names, when it lies inside one of the
// scope's roots once "." and ".." are removed and symbolic links of its
// existing part are followed. Fails with "Path is not allowed: <path>".
Result<std::filesystem::path> resolve_in_scope(std::string_view requested, const PathScope& scope);

// True when `path` is one of the roots itself (never removed).
bool is_scope_root(const std::filesystem::path& path, const PathScope& scope);

}  // namespace kestro::shell
