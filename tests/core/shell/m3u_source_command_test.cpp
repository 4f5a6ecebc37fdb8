/*
 * Runs load_m3u_source and read_m3u_source and checks the three places a playlist ends up: the
 * answer, the enciphered row in channels and the file under playlists. row() deciphers the stored
 * list with the passphrase that load() sent, and copy() builds the file's name from the playlist
 * id. A load with an address downloads; one without reads the copy already on disk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/guide/stored_cipher.h"
#include "services_fixture.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::shell {
namespace {

using kestro::testing::FakePanel;
using nlohmann::json;
using testing::ServicesTest;
namespace fs = std::filesystem;

// An M3U source read by the core through the real command table: downloaded
// from the fake panel, its channel cache row written, its local copy kept.
class M3uSourceCommandTest : public ServicesTest {
 protected:
  static constexpr const char* kDb = "sqlite:zozedivure_epg.db";
  static constexpr const char* kPassphrase = "channel-passphrase-for-tests-35chr";
  FakePanel panel;

  json load(const std::optional<std::string>& url, const std::string& id = "p1") {
    json args = {
        {"playlistId", id}, {"database", kDb}, {"passphrase", kPassphrase}, {"loadedAt", "2026-01-02T03:04:05.000Z"}};
    if (url) args["url"] = *url;
    return args;
  }
  // The row as the interface reads it: count, time and the deciphered list.
  json row(const std::string& id = "p1") {
    const json rows =
        ok("plugin:sql|select",
           {{"db", kDb},
            {"query", "SELECT encrypted_data, channel_count, cached_at FROM channels WHERE playlist_id = $1"},
            {"values", json::array({id})}});
    // Null stands for no row, so comparing row() before and after also notices a row that
    // vanished.
    if (rows.empty()) return nullptr;
    auto plain = guide::decipher_from_storage(rows[0]["encrypted_data"].get<std::string>(), kPassphrase);
    EXPECT_TRUE(plain.ok());
    return {
        {"count", rows[0]["channel_count"]}, {"cachedAt", rows[0]["cached_at"]}, {"list", json::parse(plain.value())}};
  }
  fs::path copy(const std::string& id = "p1") {
    return services.folders.data / "playlists" / ("playlist_" + id + ".m3u");
  }
  // Counts what lies directly in the folder, so a leftover temporary download would raise the
  // number. The folder must exist, because directory_iterator throws when it cannot open it.
  std::size_t files_in_playlists() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(services.folders.data / "playlists")) ++n;
    return n;
  }
};

TEST_F(M3uSourceCommandTest, StoresTheChannelsAndTheCopyOfADownloadedPlaylist) {
  // Both rounds load under the id p1, so the second replaces the first one's row and file, and the
  // count of files stays at one.
  for (const char* path : {"/m3u/small.m3u", "/gzipfile/m3u/small.m3u.gz"}) {
    const json answer = ok("load_m3u_source", load(panel.url(path)));
    ASSERT_EQ(answer["channels"].size(), 3u) << path;
    EXPECT_EQ(answer["groups"], json({"News", "Sport"}));
    // A name may hold a comma itself and must come through uncut.
    EXPECT_EQ(answer["channels"][2]["name"], "News, Weather");

    const json stored = row();
    EXPECT_EQ(stored["count"], 3);
    EXPECT_EQ(stored["list"][0], json::parse(R"({"num":1,"name":"BBC News","stream_type":"live","stream_id":1,
      "stream_icon":"http://img.example/news.png","epg_channel_id":"news.uk","added":"2026-01-02T03:04:05.000Z",
      "category_id":"News","category_name":"News","direct_source":"http://127.0.0.1/live/news.ts"})"));
    EXPECT_EQ(stored["list"][1]["direct_source"], "udp://239.0.0.1:1234");
    EXPECT_EQ(stored["list"][2]["stream_id"], 3);

    EXPECT_EQ(files_in_playlists(), 1u) << "the download is kept as the copy, nothing beside it";
    EXPECT_EQ(ok("read_m3u_source", {{"playlistId", "p1"}}), answer) << path;
  }
  const auto progress = events.payloads("m3u_download_progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), "Download Complete. 0.00 MB. processing...");
}

TEST_F(M3uSourceCommandTest, AFailedOrEmptyPlaylistKeepsThePreviousChannels) {
  ok("load_m3u_source", load(panel.url("/m3u/small.m3u")));
  const json before = row();
  std::ifstream in(copy(), std::ios::binary);
  const std::string copy_before((std::istreambuf_iterator<char>(in)), {});

  // A failed download is an error, while a text without channels is a normal answer with an empty
  // list. Neither may touch the row or the copy, which is why both are captured beforehand and
  // compared after the two calls.
  EXPECT_EQ(error("load_m3u_source", load(panel.url("/status/404/m3u/gen/10.m3u"))),
            "Download failed: HTTP 404 Not Found");
  const json empty = ok("load_m3u_source", load(panel.url("/text/hello")));
  EXPECT_EQ(empty["channels"], json::array());

  EXPECT_EQ(row(), before);
  std::ifstream again(copy(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), copy_before);
  EXPECT_EQ(files_in_playlists(), 1u);
}

TEST_F(M3uSourceCommandTest, APickedFileIsReadFromTheCopyThePageWrote) {
  fs::create_directories(copy("f1").parent_path());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the command reads it. The text after the comma is empty, so the name can only come from
  // tvg-name.
  std::ofstream(copy("f1")) << "#EXTM3U\n#EXTINF:-1 tvg-name=\"Only\",\nhttp://h/1.ts\n";
  const json answer = ok("load_m3u_source", load(std::nullopt, "f1"));
  ASSERT_EQ(answer["channels"].size(), 1u);
  EXPECT_EQ(row("f1")["list"][0]["name"], "Only");

  EXPECT_EQ(error("read_m3u_source", {{"playlistId", "gone"}}),
            "Failed to read the local playlist copy: Failed to open temp file: No such file or directory");
  // The id becomes part of a file name: "../f1" would give playlists/playlist_../f1.m3u. It is
  // refused for its form, with a different message from that for a missing copy.
  EXPECT_EQ(error("read_m3u_source", {{"playlistId", "../f1"}}), "Invalid playlist id");
  EXPECT_EQ(error("load_m3u_source", load(std::nullopt, "a/b")), "Invalid playlist id");
}

}  // namespace
}  // namespace kestro::shell
