// Start with the system on Linux: an XDG autostart desktop entry in the
// user's configuration folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "core/shell/app_config.h"
#include "core/shell/autostart.h"
#include "core/shell/services/autostart_entry.h"

namespace kestro::shell {
namespace linux_backend {
namespace {

namespace fs = std::filesystem;

// Read at each call (not cached as GLib caches it), so the entry follows
// the environment of the moment.
Result<fs::path> entry_path() {
  fs::path config;
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and the home folder is used
  // instead.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && fs::path(xdg).is_absolute()) {
    config = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    config = fs::path(home) / ".config";
  } else {
    return fail("the home folder is not known");
  }
  // With HOME=/home/ann and no XDG_CONFIG_HOME this is
  // /home/ann/.config/autostart/kestroipt.desktop.
  return config / "autostart" / "kestroipt.desktop";
}

// Keeps no state of its own: the entry file is the setting, so a change made by another program is
// seen at the next call.
class XdgAutostart final : public Autostart {
 public:
  Status enable() override {
    auto path = entry_path();
    if (!path) return fail("Failed to enable start with system: " + path.error());
    std::error_code ec;
    // The link names the binary now running, so the entry starts that one whatever the working
    // folder or PATH was.
    const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fail("Failed to enable start with system: " + ec.message());
    // Folders that already exist are no error.
    fs::create_directories(path->parent_path(), ec);
    if (ec) return fail("Failed to enable start with system: " + ec.message());
    const std::string contents =
        autostart_desktop_entry(config::kProductName, config::kDescription, executable.string());
    // The entry is written beside its final place and then renamed over it, so a session reading
    // the folder finds the old entry or the new one, not half of one. The process id keeps two
    // running instances from writing to the same temporary file.
    fs::path temporary = path.value();
    temporary += ".tmp-" + std::to_string(::getpid());
    {
      std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
      out << contents;
      // Stream writes fail silently; the flush brings a full disk or a missing permission to light
      // before the rename. Leaving this block closes the file.
      if (!out.flush()) return fail("Failed to enable start with system: cannot write " + path->string());
    }
    fs::rename(temporary, path.value(), ec);
    if (ec) return fail("Failed to enable start with system: " + ec.message());
    return ok_status();
  }

  Status disable() override {
    auto path = entry_path();
    if (!path) return fail("Failed to disable start with system: " + path.error());
    std::error_code ec;
    // Removing a file that is not there sets no error, so disabling twice succeeds.
    fs::remove(path.value(), ec);
    if (ec) return fail("Failed to disable start with system: " + ec.message());
    return ok_status();
  }

  Result<bool> is_enabled() override {
    auto path = entry_path();
    if (!path) return fail("Failed to read start with system: " + path.error());
    std::ifstream in(path.value(), std::ios::binary);
    // An entry that cannot be opened, usually because there is none, reads as off.
    if (!in) return false;
    const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file's presence is not enough, as its contents may switch the entry off.
    return desktop_entry_active(contents);
  }
};

}  // namespace
}  // namespace linux_backend

std::unique_ptr<Autostart> make_autostart() { return std::make_unique<linux_backend::XdgAutostart>(); }

}  // namespace kestro::shell
