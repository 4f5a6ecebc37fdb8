#include <glib.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <filesystem>
#include <system_error>

#include "core/shell/system_info.h"

namespace kestro::shell {
namespace {

// The programs the interface names by their macOS or Windows names, as
// found on Linux.
std::string linux_program(std::string_view program) {
  if (program == "open") return "xdg-open";
  return std::string(program);
}

struct GFreeString {
  gchar* text = nullptr;
  ~GFreeString() { g_free(text); }
};

}  // namespace

std::string os_name() { return "linux"; }

std::string cpu_arch() {
  utsname info{};
  if (uname(&info) != 0) return "unknown";
  return normalize_arch(info.machine);
}

Result<ProgramOutput> run_program(std::string_view program, const std::vector<std::string>& args) {
  const std::string name = linux_program(program);
  GFreeString path{g_find_program_in_path(name.c_str())};
  if (path.text == nullptr) return fail("Failed to run " + std::string(program) + ": program not found");
  std::vector<gchar*> argv;
  argv.push_back(path.text);
  for (const auto& arg : args) argv.push_back(const_cast<gchar*>(arg.c_str()));
  argv.push_back(nullptr);
  GFreeString out, err;
  gint status = 0;
  GError* error = nullptr;
  const gboolean ok = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, &out.text,
                                   &err.text, &status, &error);
  if (!ok) {
    std::string reason = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return fail("Failed to run " + std::string(program) + ": " + reason);
  }
  ProgramOutput result;
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.stdout_text = out.text != nullptr ? out.text : "";
  result.stderr_text = err.text != nullptr ? err.text : "";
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
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
    std::string reason = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return fail("Failed to relaunch: " + reason);
  }
  return ok_status();
}

}  // namespace kestro::shell
