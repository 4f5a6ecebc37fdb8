/*
 * Drives the file, address and program commands by name and compares the JSON answers or the error
 * text. The file tests work in real folders that the fixture provides, so links, missing parents
 * and removals happen on disk. One test calls address_allowed directly, because the rule for
 * addresses can be checked there without a command. Most refusal texts are compared word for word,
 * so changing one in the core means changing it here too.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/shell/services/address_scope.h"
#include "services_fixture.h"

namespace kestro::shell {
namespace {

using nlohmann::json;
using testing::ServicesTest;

class FileServicesTest : public ServicesTest {};

TEST_F(FileServicesTest, TextFilesAndFoldersRoundTripUnderTheDataFolder) {
  EXPECT_EQ(ok("create_dir", {{"path", "playlists"}}), json(nullptr));
  EXPECT_EQ(ok("write_text_file", {{"path", "playlists/playlist_1.m3u"}, {"contents", "#EXTM3U\n€"}}), json(nullptr));
  // The file was written by a relative path and is read back by its absolute one, which shows that
  // relative paths start at the data folder. The euro sign takes three bytes in UTF-8, so the text
  // must survive as more than ASCII.
  EXPECT_EQ(ok("read_text_file", {{"path", (services.folders.data / "playlists/playlist_1.m3u").string()}}),
            json("#EXTM3U\n€"));
  EXPECT_EQ(ok("path_exists", {{"path", "playlists/playlist_1.m3u"}}), json(true));
  // Writing replaces the whole file and creates missing parents.
  ok("write_text_file", {{"path", "a/b/c.txt"}, {"contents", "long text"}});
  // The second text is shorter on purpose: without truncation, writing "short" over "long text"
  // would leave "shorttext".
  ok("write_text_file", {{"path", "a/b/c.txt"}, {"contents", "short"}});
  EXPECT_EQ(ok("read_text_file", {{"path", "a/b/c.txt"}}), json("short"));
  // The other scopes: home, downloads, temporary folder.
  ok("write_text_file", {{"path", (services.folders.downloads / "x.txt").string()}, {"contents", "d"}});
  ok("write_text_file", {{"path", (services.folders.temp / "y.txt").string()}, {"contents", "t"}});

  EXPECT_EQ(ok("remove_path", {{"path", "playlists"}}), json(nullptr));
  EXPECT_EQ(ok("path_exists", {{"path", "playlists/playlist_1.m3u"}}), json(false));
  EXPECT_EQ(ok("remove_path", {{"path", "playlists"}}), json(nullptr));  // already gone
  // Only the start is compared, because rfind with position 0 can match nowhere else; the rest of
  // the message is left open.
  EXPECT_EQ(error("read_text_file", {{"path", "missing.txt"}}).rfind("Failed to read file: ", 0), 0u);
}

TEST_F(FileServicesTest, PathsOutsideTheScopesAreRefused) {
  const std::filesystem::path outside = root.path() / "outside";
  std::filesystem::create_directories(outside);
  // By its spelling link-out/secret.txt lies under the data folder, so a check that compares path
  // text alone would let it through.
  std::filesystem::create_symlink(outside, services.folders.data / "link-out");
  const std::string secret = (outside / "secret.txt").string();
  { std::ofstream(secret) << "private"; }
  const std::vector<std::string> refused = {
      secret,
      "../outside/secret.txt",
      "playlists/../../outside/secret.txt",
      "link-out/secret.txt",  // a link inside the scope that leads out of it
      (services.folders.home.string() + "/../outside/secret.txt"),
      "/etc/passwd",
  };
  for (const auto& path : refused) {
    SCOPED_TRACE(path);
    const std::string expected = "Path is not allowed: " + path;
    EXPECT_EQ(error("read_text_file", {{"path", path}}), expected);
    EXPECT_EQ(error("write_text_file", {{"path", path}, {"contents", "x"}}), expected);
    EXPECT_EQ(error("create_dir", {{"path", path + ".d"}}), "Path is not allowed: " + path + ".d");
    EXPECT_EQ(error("remove_path", {{"path", path}}), expected);
    // An existing file outside the scopes is answered with false, as a missing one would be, and
    // not with an error.
    EXPECT_EQ(ok("path_exists", {{"path", path}}), json(false));
  }
  EXPECT_TRUE(std::filesystem::exists(secret));
  // The scope folders themselves are never removed.
  EXPECT_EQ(error("remove_path", {{"path", ""}}), "Path is not allowed: ");
  EXPECT_EQ(error("remove_path", {{"path", services.folders.home.string()}}),
            "Path is not allowed: " + services.folders.home.string());
  // Removing the link removes the link, not what it points to.
  EXPECT_EQ(ok("remove_path", {{"path", "link-out"}}), json(nullptr));
  EXPECT_TRUE(std::filesystem::exists(secret));
}

TEST(OpenAddress, OnlyWebMailAndPhoneAddressesAreAllowed) {
  struct Case {
    const char* address;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"https://mpv.io/installation/", true},
      {"http://example.com", true},
      {"mailto:help@example.com", true},
      {"tel:0123456", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https://a", false},
      {"https:///etc", false},
      {"ftp://example.com", false},
      {"https://ex ample.com", false},
      {"https://a\nb", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(address_allowed(c.address), c.allowed) << c.address;
}

TEST_F(FileServicesTest, OpenAddressRefusesOtherSchemesBeforeReachingTheSystem) {
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)"}) {
    EXPECT_EQ(error("open_address", {{"address", address}}),
              "Address is not allowed: only mailto:, tel:, http:// and https:// addresses can be opened");
  }
}

// The page has no program runner: the one program it can have started is
// the system's opener, for an installer the core downloaded and checked.
TEST_F(FileServicesTest, ThePageRunsNoProgramOfItsChoosing) {
  // The error is the one for a name that is not in the command table, so adding such a command
  // would fail this test.
  EXPECT_EQ(error("run_program", {{"program", "curl"}, {"args", {"-o", "/tmp/x", "http://h/"}}}),
            "command run_program not found");
  EXPECT_EQ(error("open_update"), "No checked update to open");
}

}  // namespace
}  // namespace kestro::shell
