/*
 * Creates folders and files that the current user alone can open, and narrows the modes of
 * existing ones. runtime_folder() supplies the parent, either under XDG_RUNTIME_DIR or freshly
 * made in the temporary folder, and new_private_folder() makes uniquely named folders inside a
 * parent.
 */
#include "core/player/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#include "core/common/owned.h"
#include "core/common/process.h"

namespace kestro::player {

Status ensure_private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  // The error is dropped because mkdir below fails and reports the reason if the parent is
  // missing.
  std::filesystem::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return fail(system_reason(errno));
  struct stat info {};
  // lstat does not follow links, so a symlink under this name fails the folder test even if it
  // points to a folder of this user.
  if (::lstat(folder.c_str(), &info) != 0) return fail(system_reason(errno));
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    return fail(folder.string() + " is not a private folder of this user");
  }
  // An existing folder with mode 0755, for example, is narrowed to 0700.
  if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return fail(system_reason(errno));
  return ok_status();
}

Result<std::filesystem::path> runtime_folder(const std::optional<std::string>& xdg_runtime_dir,
                                             const std::filesystem::path& temp_folder) {
  if (xdg_runtime_dir && std::filesystem::path(*xdg_runtime_dir).is_absolute()) {
    const auto folder = std::filesystem::path(*xdg_runtime_dir) / "kestroipt";
    if (auto made = ensure_private_folder(folder); !made) return fail(made.error());
    return folder;
  }
  // One per run and temporary folder: a fixed name in a shared folder could
  // be taken first by another user.
  static std::mutex mutex;
  static std::optional<std::filesystem::path> made_folder;
  static std::filesystem::path made_in;
  std::lock_guard lock(mutex);
  // Reused while it still exists; if something cleaned it away, a new one is made.
  if (made_folder && made_in == temp_folder && std::filesystem::is_directory(*made_folder)) return *made_folder;
  auto made = new_private_folder(temp_folder, "kestroipt-");
  if (!made) return made;
  made_folder = made.value();
  made_in = temp_folder;
  return made;
}

Result<std::filesystem::path> new_private_folder(const std::filesystem::path& parent, std::string_view prefix) {
  std::string name = (parent / (std::string(prefix) + "XXXXXX")).string();
  // mkdtemp makes the folder with mode 0700 under a name nobody can guess.
  if (::mkdtemp(name.data()) == nullptr) return fail(system_reason(errno));
  return std::filesystem::path(name);
}

Status write_private_file(const std::filesystem::path& file, const std::string& text) {
  // O_EXCL makes an existing file an error, so the text does not land in a file with another mode
  // or owner.
  OwnedFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return fail(system_reason(errno));
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written = ::write(fd.get(), rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(system_reason(errno));
    }
    // write may take part of the text: after 60 of 100 bytes, the loop goes on with the last 40.
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return ok_status();
}

void tighten_file(const std::filesystem::path& file) {
  struct stat info {};
  // Missing files, symlinks and files of other users are left alone without an error.
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) return;
  if ((info.st_mode & 0777) != 0600) (void)::chmod(file.c_str(), 0600);
}

}  // namespace kestro::player
