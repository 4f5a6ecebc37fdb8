#include "core/shell/services/path_scope.h"

#include <algorithm>
#include <system_error>

namespace kestro::shell {
namespace {

namespace fs = std::filesystem;

// Lexically normal and with the symbolic links of the existing prefix
// resolved, so that a link inside a root cannot lead out of it.
fs::path real_form(const fs::path& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(path, ec);
  if (ec) resolved = path;
  resolved = resolved.lexically_normal();
  // "a/b/" and "a/b" are the same folder.
  if (!resolved.has_filename() && resolved.has_parent_path() && resolved != resolved.root_path()) {
    resolved = resolved.parent_path();
  }
  return resolved;
}

bool inside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

}  // namespace

Result<fs::path> resolve_in_scope(std::string_view requested, const PathScope& scope) {
  const auto refuse = [&] { return fail("Path is not allowed: " + std::string(requested)); };
  if (requested.find('\0') != std::string_view::npos) return refuse();
  fs::path path(requested);
  if (path.is_relative()) path = scope.base / path;
  const fs::path real = real_form(path);
  const bool allowed = std::any_of(scope.roots.begin(), scope.roots.end(), [&](const fs::path& root) {
    return !root.empty() && root.is_absolute() && inside(real, real_form(root));
  });
  if (!allowed) return refuse();
  return real;
}

bool is_scope_root(const fs::path& path, const PathScope& scope) {
  const fs::path real = real_form(path);
  return std::any_of(scope.roots.begin(), scope.roots.end(),
                     [&](const fs::path& root) { return real == real_form(root); });
}

}  // namespace kestro::shell
