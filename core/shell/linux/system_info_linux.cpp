#include <glib.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <filesystem>
#include <system_error>

#include "core/shell/linux/glib_owned.h"
#include "core/shell/system_info.h"

namespace kestro::shell {
namespace {

// The programs the interface names by their macOS or Windows names, as
// found on Linux.
std::string linux_program(std::string_view program) {
  if (program == "open") return "xdg-open";
  return std::string(program);
}

}  // namespace

std::string os_name() { return "linux"; }

std::string cpu_arch() {
  utsname info{};
  if (uname(&info) != 0) return "unknown";
  return normalize_arch(info.machine);
}

Result<ProgramOutput> run_program(std::string_view program, const std::vector<std::string>& args) {
  const std::string name = linux_program(program);
  const OwnedChars path(g_find_program_in_path(name.c_str()));
  if (!path) return fail("Failed to run " + std::string(program) + ": program not found");
  std::vector<gchar*> argv;
  argv.push_back(path.get());
  for (const auto& arg : args) argv.push_back(const_cast<gchar*>(arg.c_str()));
  argv.push_back(nullptr);
  OwnedChars out, err;
  gint status = 0;
  OwnedError error;
  const gboolean ok = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, out.out(),
                                   err.out(), &status, error.out());
  if (!ok) return fail("Failed to run " + std::string(program) + ": " + message_of(error));
  ProgramOutput result;
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.stdout_text = out ? out.get() : "";
  result.stderr_text = err ? err.get() : "";
  return result;
}

Status start_new_instance(const std::vector<std::string>& args) {
  std::error_code ec;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("Failed to relaunch: " + ec.message());
  std::vector<gchar*> argv;
  std::string exe = executable.string();
  argv.push_back(exe.data());
  for (const auto& arg : args) argv.push_back(const_cast<gchar*>(arg.c_str()));
  argv.push_back(nullptr);
  OwnedError error;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, error.out())) {
    return fail("Failed to relaunch: " + message_of(error));
  }
  return ok_status();
}

}  // namespace kestro::shell
