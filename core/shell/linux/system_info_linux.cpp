/*
 * Names the platform and CPU for the rest of the shell and starts two outside processes: the
 * desktop's opener for an installer file, and another instance of the running executable. Both
 * launches turn a failure into a Status whose text carries the reason. The relaunch does not end
 * the current process; that stays with its caller.
 */
#include <glib.h>
#include <sys/utsname.h>

#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/common/process.h"
#include "core/shell/linux/glib_owned.h"
#include "core/shell/system_info.h"

namespace kestro::shell {
std::string os_name() { return "linux"; }

std::string cpu_arch() {
  utsname info{};
  if (uname(&info) != 0) return "unknown";
  return normalize_arch(info.machine);
}

Status open_installer(const std::filesystem::path& file) {
  CaptureOptions hand_over;
  hand_over.ends_with_application = false;
  auto opened = run_captured({"xdg-open", file.string()}, hand_over);
  if (!opened) return fail("The installer could not be opened (" + opened.error() + ")");
  if (opened->exit_status != 0) {
    // Text of nothing but whitespace is emptied by the loop; find_first_not_of then gives npos,
    // erase(0, npos) has nothing to remove, and the exit status becomes the reason.
    std::string reason = opened->err;
    while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back())) != 0) reason.pop_back();
    reason.erase(0, reason.find_first_not_of(" \t\r\n"));
    if (reason.empty()) reason = "exit status " + std::to_string(opened->exit_status);
    return fail("The installer could not be opened (" + reason + ")");
  }
  return ok_status();
}

Status start_new_instance(const std::vector<std::string>& args) {
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("Failed to relaunch: " + ec.message());
  std::vector<gchar*> argv;
  std::string exe = executable.string();
  // argv only borrows its strings, so exe and args must stay unchanged until the spawn call
  // returns.
  argv.push_back(exe.data());
  for (const auto& arg : args) argv.push_back(const_cast<gchar*>(arg.c_str()));
  argv.push_back(nullptr);
  linux_backend::OwnedError error;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, error.out())) {
    return fail("Failed to relaunch: " + linux_backend::message_of(error));
  }
  return ok_status();
}

}  // namespace kestro::shell
