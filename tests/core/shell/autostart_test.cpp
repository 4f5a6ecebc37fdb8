/*
 * Checks switching autostart on and off through the plugin commands, and the text of the desktop
 * entry behind them. The fixture points HOME at the home folder of the test services and installs
 * the service from make_autostart, so the commands act on real files that the tests then read or
 * edit. The last test calls the text helpers directly and needs no fixture.
 */
#include "core/shell/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/shell/services/autostart_entry.h"
#include "services_fixture.h"

namespace kestro::shell {
namespace {

using nlohmann::json;

class AutostartTest : public testing::ServicesTest {
 protected:
  AutostartTest() {
    saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // The optional keeps an unset variable apart from an empty one, so the destructor sets it
    // again only if it existed.
    saved_xdg_ = xdg ? std::optional<std::string>(xdg) : std::nullopt;
    setenv("HOME", services.folders.home.c_str(), 1);
    // Without this variable the XDG default, $HOME/.config, applies, which is where the tests look
    // for the entry.
    unsetenv("XDG_CONFIG_HOME");
    services.autostart = make_autostart();
  }
  ~AutostartTest() override {
    setenv("HOME", saved_home_.c_str(), 1);
    if (saved_xdg_) setenv("XDG_CONFIG_HOME", saved_xdg_->c_str(), 1);
  }
  std::string saved_home_;
  std::optional<std::string> saved_xdg_;
};

TEST_F(AutostartTest, EntryIsCreatedReportedAndRemovedUnderHome) {
  const auto entry = services.folders.home / ".config/autostart/kestroipt.desktop";
  EXPECT_EQ(ok("plugin:autostart|is_enabled"), json(false));
  EXPECT_EQ(ok("plugin:autostart|enable"), json(nullptr));
  ASSERT_TRUE(std::filesystem::exists(entry));
  std::ifstream in(entry);
  const std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_NE(contents.find("\nExec=\"" + exe + "\"\n"), std::string::npos) << contents;
  EXPECT_EQ(ok("plugin:autostart|is_enabled"), json(true));
  EXPECT_EQ(ok("plugin:autostart|enable"), json(nullptr));  // twice is fine

  EXPECT_EQ(ok("plugin:autostart|disable"), json(nullptr));
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_EQ(ok("plugin:autostart|is_enabled"), json(false));
  EXPECT_EQ(ok("plugin:autostart|disable"), json(nullptr));
}

TEST_F(AutostartTest, AnEntrySwitchedOffByTheDesktopIsNotEnabled) {
  ok("plugin:autostart|enable");
  // Appending keeps the written entry, and the temporary stream closes at the end of this
  // statement, before the command reads the file.
  std::ofstream(services.folders.home / ".config/autostart/kestroipt.desktop", std::ios::app) << "Hidden=true\n";
  EXPECT_EQ(ok("plugin:autostart|is_enabled"), json(false));
}

TEST(DesktopEntry, ExecValuesAreQuotedAndEscaped) {
  EXPECT_EQ(desktop_exec_value("/opt/KestroIPT/kestroipt"), "\"/opt/KestroIPT/kestroipt\"");
  // A percent sign is doubled; a dollar sign or quote gets two backslashes in the file, written as
  // four in this literal.
  EXPECT_EQ(desktop_exec_value("/home/a b/$x/100%/q\"t"), "\"/home/a b/\\\\$x/100%%/q\\\\\"t\"");
  const std::string entry = autostart_desktop_entry("KestroIPT", "line\nbreak", "/bin/k");
  EXPECT_NE(entry.find("Comment=line break\n"), std::string::npos);
  EXPECT_FALSE(desktop_entry_active("[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n"));
  // Hidden=true sits in another group here, so it does not switch off the main entry.
  EXPECT_TRUE(desktop_entry_active("[Desktop Entry]\nName=x\n[Desktop Action a]\nHidden=true\n"));
}

}  // namespace
}  // namespace kestro::shell
