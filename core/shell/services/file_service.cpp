/*
 * Reads, writes, creates, tests and removes files for the interface, letting no path reach the
 * disk before the scope check. The functions first turn the requested text into a real path
 * through the scope, then work on that resolved path and not on the text they were given. Removal
 * differs: it resolves only the parent folder, so that a link can be deleted as an entry.
 * Filesystem errors come back as failures with a readable message, except in the existence test,
 * which folds them into false.
 */
#include "core/shell/services/file_service.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kestro::shell::files {
namespace {

namespace fs = std::filesystem;

std::string describe(const std::error_code& ec) { return ec.message(); }

// Together with the process id this keeps temporary names apart when several workers write the
// same target at once, for example "list.m3u.tmp-4120-1" and "list.m3u.tmp-4120-2".
std::atomic<unsigned> g_temporary_counter{0};

}  // namespace

Result<std::string> read_text(std::string_view path, const PathScope& scope) {
  auto resolved = resolve_in_scope(path, scope);
  if (!resolved) return fail(resolved.error());
  std::error_code ec;
  if (fs::is_directory(resolved.value(), ec)) return fail("Failed to read file: " + std::string(path) + " is a folder");
  // Also the test for a missing file: the folder check above ignores its error code, and this call
  // sets it afresh.
  const auto size = fs::file_size(resolved.value(), ec);
  if (ec) return fail("Failed to read file: " + describe(ec));
  if (size > kMaxTextFile) return fail("Failed to read file: the file is too large");
  std::ifstream in(resolved.value(), std::ios::binary);
  if (!in) return fail("Failed to read file: cannot open " + std::string(path));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail("Failed to read file: read error");
  return text;
}

Status write_text(std::string_view path, std::string_view contents, const PathScope& scope) {
  auto resolved = resolve_in_scope(path, scope);
  if (!resolved) return fail(resolved.error());
  const fs::path& target = resolved.value();
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (ec) return fail("Failed to write file: " + describe(ec));
  // Written beside the target and renamed over it, so a reader never sees
  // half a file and a failed write leaves the old one.
  fs::path temporary = target;
  // The suffix is added to the full target path, so the temporary lands in the same folder and the
  // rename stays within one directory.
  temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++g_temporary_counter);
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return fail("Failed to write file: cannot create " + std::string(path));
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // Flushed before the check so that buffered bytes which fail to reach the file, as on a full
    // disk, are noticed before the old file is replaced.
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, ec);
      return fail("Failed to write file: write error");
    }
  }
  fs::rename(temporary, target, ec);
  if (ec) {
    // A separate code keeps the cleanup from overwriting the rename error reported below.
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return fail("Failed to write file: " + describe(ec));
  }
  return ok_status();
}

Status create_dir(std::string_view path, const PathScope& scope) {
  auto resolved = resolve_in_scope(path, scope);
  if (!resolved) return fail(resolved.error());
  std::error_code ec;
  fs::create_directories(resolved.value(), ec);
  if (ec) return fail("Failed to create folder: " + describe(ec));
  // Success is claimed only once a folder is really there, whatever the creation call reported
  // about an existing file of that name.
  if (!fs::is_directory(resolved.value(), ec)) return fail("Failed to create folder: a file has that name");
  return ok_status();
}

bool exists(std::string_view path, const PathScope& scope) {
  auto resolved = resolve_in_scope(path, scope);
  if (!resolved) return false;
  std::error_code ec;
  return fs::exists(resolved.value(), ec);
}

Status remove(std::string_view path, const PathScope& scope) {
  const auto refuse = [&] { return fail("Path is not allowed: " + std::string(path)); };
  if (path.find('\0') != std::string_view::npos) return refuse();
  // A symbolic link is removed itself, not what it points to: only the
  // folder that holds the entry is resolved and checked.
  fs::path requested(path);
  if (requested.is_relative()) requested = scope.base / requested;
  requested = requested.lexically_normal();
  // A trailing slash leaves an empty last part: "a/b/" becomes "a/b", so the entry to remove has a
  // name.
  if (!requested.has_filename() && requested.has_parent_path()) requested = requested.parent_path();
  if (!requested.has_filename() || requested.filename() == "..") return refuse();
  auto folder = resolve_in_scope(requested.parent_path().string(), scope);
  if (!folder) return refuse();
  const fs::path target = folder.value() / requested.filename();
  std::error_code ec;
  // Needed for a root that lies inside another root, such as a data folder under home: its parent
  // passes the scope check, so only this test stops the removal. The root test follows links, so a
  // link to a root would look like that root; links are therefore exempt and just the link goes.
  if (!fs::is_symlink(target, ec) && is_scope_root(target, scope)) return refuse();
  fs::remove_all(target, ec);
  if (ec) return fail("Failed to remove: " + describe(ec));
  return ok_status();
}

}  // namespace kestro::shell::files
