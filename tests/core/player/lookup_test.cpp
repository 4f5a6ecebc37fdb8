/*
 * Checks where the players and their files are looked for on macOS and Linux. The platform, the
 * executable's folder, the home variables and the file-exists test are passed in, so both
 * platforms are covered in one run against invented sets of installed files. The lookup cases
 * compare the first location found, then the player chosen and the reported summary. The path
 * cases compare the text built from given environment values.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/player/player_lookup.h"
#include "core/player/player_paths.h"

namespace kestro::player {
namespace {

using Paths = std::set<std::string>;

// The returned test owns its set, moved into the lambda, so it stays valid after this call. Paths
// match as plain text, without resolving `..`.
FileExists only(Paths installed) {
  return [installed = std::move(installed)](const std::filesystem::path& p) { return installed.contains(p.string()); };
}

// Keeps the `..` just as the lookup joins it to the executable folder; a shortened path would not
// match in `only`.
const std::string kMacBundledMpv =
    "/Applications/KestroIPT.app/Contents/MacOS/../Resources/resources/mac-players/mpv-x86/mpv.app/Contents/MacOS/mpv";
const std::string kMacVlc = "/Applications/VLC.app/Contents/MacOS/VLC";
const std::string kMacIina = "/Applications/IINA.app/Contents/MacOS/iina-cli";

TEST(PlayerLookup, MacLocationsInOrder) {
  const auto mac = macos_player_platform();
  const std::filesystem::path exe = "/Applications/KestroIPT.app/Contents/MacOS";
  struct Case {
    Paths installed;
    std::optional<std::string> mpv;
  };
  const std::vector<Case> cases = {
      {{kMacBundledMpv, "/opt/homebrew/bin/mpv", "/usr/local/bin/mpv"}, kMacBundledMpv},
      {{"/opt/homebrew/bin/mpv", "/usr/local/bin/mpv"}, "/opt/homebrew/bin/mpv"},
      {{"/usr/local/bin/mpv"}, "/usr/local/bin/mpv"},
      {{"/usr/bin/mpv"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const PlayerLookup lookup{mac, exe, only(c.installed)};
    const auto found = lookup.find(PlayerKind::Mpv);
    // Turned into an optional string so that "not found" can be compared with `std::nullopt` in
    // the same line.
    EXPECT_EQ(found ? std::optional(found->string()) : std::nullopt, c.mpv);
  }
  // Without a known executable folder the bundled copy is not considered.
  const PlayerLookup no_exe{mac, std::nullopt, only({kMacBundledMpv})};
  EXPECT_FALSE(no_exe.find(PlayerKind::Mpv));

  const PlayerLookup all{mac, exe, only({kMacVlc, kMacIina})};
  EXPECT_EQ(all.find(PlayerKind::Vlc)->string(), kMacVlc);
  EXPECT_FALSE(all.find(PlayerKind::Iina));  // detected, never launched
  EXPECT_TRUE(all.iina_installed());
}

// The copy in `players` beside the executable wins over the system ones, and `/usr/bin` comes
// before `/usr/local/bin`. The Homebrew path belongs to macOS and is not looked at here.
TEST(PlayerLookup, LinuxLocationsInOrder) {
  const auto linux_platform = linux_player_platform();
  const std::filesystem::path exe = "/opt/kestroipt";
  const std::vector<std::pair<Paths, std::optional<std::string>>> cases = {
      {{"/opt/kestroipt/players/mpv", "/usr/bin/mpv"}, "/opt/kestroipt/players/mpv"},
      {{"/usr/bin/mpv", "/usr/local/bin/mpv"}, "/usr/bin/mpv"},
      {{"/usr/local/bin/mpv"}, "/usr/local/bin/mpv"},
      {{"/opt/homebrew/bin/mpv"}, std::nullopt},
  };
  for (const auto& [installed, mpv] : cases) {
    const PlayerLookup lookup{linux_platform, exe, only(installed)};
    const auto found = lookup.find(PlayerKind::Mpv);
    EXPECT_EQ(found ? std::optional(found->string()) : std::nullopt, mpv);
  }
  const PlayerLookup vlc{linux_platform, exe, only({"/usr/bin/vlc", kMacIina})};
  EXPECT_EQ(vlc.find(PlayerKind::Vlc)->string(), "/usr/bin/vlc");
  // The IINA path is in the installed set, so this shows that the Linux platform doesn't look for
  // it.
  EXPECT_FALSE(vlc.iina_installed());
}

// A preferred player is chosen only if it is installed; otherwise the order is mpv, VLC, IINA. The
// summary ignores the preference: with both installed and "vlc" preferred, VLC is chosen while
// `available_player` still says "mpv". IINA can be chosen here although `find` gives no path for
// it.
TEST(PlayerLookup, ChoiceAndInfo) {
  const auto mac = macos_player_platform();
  struct Case {
    const char* name;
    Paths installed;
    std::optional<std::string> preferred;
    std::optional<PlayerKind> chosen;
    nlohmann::json info;
  };
  const auto info = [](bool mpv, bool vlc, bool iina, nlohmann::json available) {
    return nlohmann::json{
        {"mpv_installed", mpv}, {"vlc_installed", vlc}, {"iina_installed", iina}, {"available_player", available}};
  };
  const std::vector<Case> cases = {
      {"nothing installed", {}, std::nullopt, std::nullopt, info(false, false, false, nullptr)},
      {"mpv first", {"/usr/local/bin/mpv", kMacVlc}, std::nullopt, PlayerKind::Mpv, info(true, true, false, "mpv")},
      {"preferred vlc honoured",
       {"/usr/local/bin/mpv", kMacVlc},
       "vlc",
       PlayerKind::Vlc,
       info(true, true, false, "mpv")},
      {"preferred vlc missing", {"/usr/local/bin/mpv"}, "vlc", PlayerKind::Mpv, info(true, false, false, "mpv")},
      {"preferred mpv missing", {kMacVlc}, "mpv", PlayerKind::Vlc, info(false, true, false, "vlc")},
      {"internal is automatic",
       {"/usr/local/bin/mpv", kMacVlc},
       "internal",
       PlayerKind::Mpv,
       info(true, true, false, "mpv")},
      {"iina is automatic", {"/usr/local/bin/mpv", kMacIina}, "iina", PlayerKind::Mpv, info(true, false, true, "mpv")},
      {"only vlc", {kMacVlc}, std::nullopt, PlayerKind::Vlc, info(false, true, false, "vlc")},
      {"only iina", {kMacIina}, "mpv", PlayerKind::Iina, info(false, false, true, "iina")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayerLookup lookup{mac, std::nullopt, only(c.installed)};
    EXPECT_EQ(lookup.choose(c.preferred), c.chosen);
    EXPECT_EQ(lookup.info(), c.info);
  }
}

// The second environment value stands in for the home folder when the first is absent. The third
// replaces `.local/share` on Linux only, and only as an absolute path: `/data/u` is used, while
// `data` is ignored and the home folder decides. With no values there is no path at all.
TEST(PlayerPaths, PositionFileAndMpvConfiguration) {
  const UserEnvironment home{"/home/u", std::nullopt, std::nullopt};
  const UserEnvironment windows_style{std::nullopt, "/users/u", std::nullopt};
  const UserEnvironment xdg{"/home/u", std::nullopt, "/data/u"};
  const UserEnvironment relative_xdg{"/home/u", std::nullopt, "data"};
  const UserEnvironment none{};
  const auto mac = macos_player_platform();
  const auto linux_platform = linux_player_platform();

  EXPECT_EQ(position_file(mac, home)->string(),
            "/home/u/Library/Application Support/der.irizareduv.ari/mpv-position.json");
  EXPECT_EQ(position_file(mac, windows_style)->string(),
            "/users/u/Library/Application Support/der.irizareduv.ari/mpv-position.json");
  EXPECT_EQ(position_file(mac, xdg)->string(),
            "/home/u/Library/Application Support/der.irizareduv.ari/mpv-position.json");
  EXPECT_FALSE(position_file(mac, none));
  EXPECT_EQ(position_file(linux_platform, home)->string(), "/home/u/.local/share/der.irizareduv.ari/mpv-position.json");
  EXPECT_EQ(position_file(linux_platform, xdg)->string(), "/data/u/der.irizareduv.ari/mpv-position.json");
  EXPECT_EQ(position_file(linux_platform, relative_xdg)->string(),
            "/home/u/.local/share/der.irizareduv.ari/mpv-position.json");
  EXPECT_FALSE(position_file(linux_platform, none));

  EXPECT_EQ(mpv_scripts_folder(windows_style)->string(), "/users/u/.config/mpv/scripts");
  EXPECT_FALSE(mpv_scripts_folder(none));

  // When both files exist, the one under `.config` wins; `.mpv` is used only without it, and with
  // neither there is no result.
  const auto both = only({"/home/u/.config/mpv/mpv.conf", "/home/u/.mpv/mpv.conf"});
  EXPECT_EQ(mpv_config_file(home, both)->string(), "/home/u/.config/mpv/mpv.conf");
  EXPECT_EQ(mpv_config_file(home, only({"/home/u/.mpv/mpv.conf"}))->string(), "/home/u/.mpv/mpv.conf");
  EXPECT_FALSE(mpv_config_file(home, only({})));
  // Only HOME decides the configuration file.
  EXPECT_FALSE(mpv_config_file(windows_style, only({"/users/u/.config/mpv/mpv.conf"})));
}

}  // namespace
}  // namespace kestro::player
