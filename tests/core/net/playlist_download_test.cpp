/*
 * Checks how a playlist address is rewritten, fetched, decoded and parsed, and what the user is
 * told when one of these steps fails. The plain cases call the helpers directly; the fixture cases
 * send a command through the harness to a local fake panel, whose URL path picks the behaviour to
 * serve, such as a redirect, a delay or a cut-off body. They then compare the answer, the recorded
 * events, the panel's request log and the files left in a private temporary folder. PATH, TMPDIR,
 * LOCPATH and the locale belong to the whole process, so the cases rely on running one after
 * another.
 */
#include "core/net/playlist_download.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/net/share_link.h"
#include "core/net/text_codec.h"
#include "tests/core/command_harness.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::net {
namespace {

using nlohmann::json;
using testing::CommandHarness;
using testing::FakePanel;
namespace fs = std::filesystem;

class PlaylistTest : public ::testing::Test {
 protected:
  // One panel serves the whole suite, so separation between tests comes from the reset in SetUp,
  // not from a new panel.
  static void SetUpTestSuite() { panel = new FakePanel(); }
  static void TearDownTestSuite() { delete panel; }
  void SetUp() override {
    panel->reset();
    // A temporary folder of our own, to see every file the commands leave.
    temp = fs::temp_directory_path() / ("kestro_net_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(temp);
    // temp_directory_path() looks at TMPDIR, so the variable is set only after the path above is
    // computed. Code that asks for the temporary folder from here on gets temp, where files_left()
    // can count what it leaves.
    setenv("TMPDIR", temp.c_str(), 1);
  }
  void TearDown() override {
    // If TMPDIR still named the folder deleted below, the next SetUp would ask for a temporary
    // folder that no longer exists, and temp_directory_path() would throw.
    unsetenv("TMPDIR");
    fs::remove_all(temp);
  }
  // Counts the direct entries only: a subfolder is one entry, whatever it holds.
  std::size_t files_left() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(temp), fs::directory_iterator()));
  }

  static FakePanel* panel;
  CommandHarness harness;
  fs::path temp;
};
FakePanel* PlaylistTest::panel = nullptr;

TEST(ShareLink, RewritesBothFormsToTheDirectDownload) {
  const ShareService service{"files.example.com", "https://files.example.com/uc?export=download&id="};
  const std::string direct = service.download_prefix;
  // In the path form the id ends at the next slash or at the end of the address, in the query form
  // at & or #. In the last case & and = become %26 and %3D, while the %20 already there stays as
  // it is and does not turn into %2520.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://files.example.com/file/d/AbC-123/view?usp=sharing", direct + "AbC-123"},
      {"https://files.example.com/file/d/AbC/edit#x", direct + "AbC"},
      {"https://files.example.com/file/d/AbC", direct + "AbC"},
      {"https://files.example.com/open?id=XyZ_9&authuser=0", direct + "XyZ_9"},
      {"https://files.example.com/open?id=XyZ#top", direct + "XyZ"},
      // An empty id leaves the address as it was; so does another host.
      {"https://files.example.com/file/d//view", "https://files.example.com/file/d//view"},
      {"https://files.example.com/open?id=&x=1", "https://files.example.com/open?id=&x=1"},
      {"https://elsewhere.example/file/d/AbC/view", "https://elsewhere.example/file/d/AbC/view"},
      // The id cannot add parameters to the direct address.
      {"https://files.example.com/file/d/a&b=c%20d", direct + "a%26b%3Dc%20d"},
  };
  for (const auto& [given, expected] : cases) EXPECT_EQ(rewrite_share_link(given, service), expected) << given;
}

TEST(CurlArguments, AreTheBrowserIdentityWithoutTheAddress) {
  // The whole list is compared, order included: curl honours -q, which skips the user's own config
  // file, only as the first option. The closing "-K -" makes curl read the address from standard
  // input, --proto-redir holds redirects to http and https, and --globoff keeps brackets and
  // braces in an address literal.
  const std::vector<std::string> expected = {
      "curl",
      "-q",
      "-L",
      "-s",
      "--compressed",
      "--user-agent",
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 Safari/537.36",
      "--header",
      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8",
      "--header",
      "Accept-Language: en-US,en;q=0.9",
      "--max-time",
      "120",
      "--speed-limit",
      "1",
      "--speed-time",
      "60",
      "--fail",
      "--proto",
      "=http,https",
      "--proto-redir",
      "=http,https",
      "--globoff",
      "-K",
      "-"};
  EXPECT_EQ(curl_arguments(), expected);
  // The address is one quoted value: an option inside it stays text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://h/get.php?username=u&password=p", "url = \"http://h/get.php?username=u&password=p\"\n"},
      {"-o/tmp/x", "url = \"-o/tmp/x\"\n"},
      {R"(http://h/a"b\c)", R"(url = "http://h/a\"b\\c")"
                            "\n"},
  };
  // Inside curl's quoted config value a quote is written \" and a backslash \\, so neither can end
  // the value early and begin another option. The newline closes the entry.
  for (const auto& [url, config] : cases) EXPECT_EQ(curl_config(url), config) << url;
}

// One gzip member holding `text`.
std::string gzip_member(std::string_view text) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
  // wrapper.
  EXPECT_EQ(deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The buffer has to take the whole output at once, since deflate is called a single time.
  // compressBound() reckons with the smaller zlib wrapper, and the 64 extra bytes leave room for
  // the gzip one.
  std::string out(compressBound(static_cast<uLong>(text.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // Z_STREAM_END comes back only when all input was consumed and the trailer written; a buffer
  // that was too small would give Z_OK here.
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(TextCodec, GunzipsEveryMemberAndIgnoresWhatFollowsTheLast) {
  const std::string one = gzip_member("#EXTM3U\n#EXTINF:-1,One\nhttp://h/1\n");
  const std::string two = gzip_member("#EXTINF:-1,Two\nhttp://h/2\n");
  const std::string both = "#EXTM3U\n#EXTINF:-1,One\nhttp://h/1\n#EXTINF:-1,Two\nhttp://h/2\n";
  // Bytes that do not begin a new member are dropped, but a member that has begun and breaks off
  // fails the whole text, even when the one before it was complete. Taking 4 bytes off the end
  // removes the length field, half of the 8-byte trailer; the 12 bytes of the second member are
  // its 10-byte header and two bytes of data.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {one + two, both},                                                         // two members, as `cat a.gz b.gz`
      {one + std::string(4096, '\0'), "#EXTM3U\n#EXTINF:-1,One\nhttp://h/1\n"},  // zero padding
      {one + two + std::string(512, '\0'), both},
      {one + "trailing junk", "#EXTM3U\n#EXTINF:-1,One\nhttp://h/1\n"},
      {one.substr(0, one.size() - 4), std::nullopt},  // cut short
      {one + two.substr(0, 12), std::nullopt},        // second member cut short
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(gunzip(cases[i].first), cases[i].second) << "case " << i;
}

TEST(TextCodec, ReplacesInvalidUtf8AndGunzips) {
  EXPECT_EQ(utf8_lossy("ok \xC3\xA9"), "ok \xC3\xA9");
  EXPECT_EQ(utf8_lossy("a\xFF"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf8_lossy("\xE2\x82"), "\xEF\xBF\xBD");                              // one cut-short sequence, one mark
  // After ED only 80 to 9F may follow, so A0 does not continue the sequence and the three bytes
  // are replaced one by one. E2 82 above is a correct start of a three-byte character, which is
  // why both bytes share one mark.
  EXPECT_EQ(utf8_lossy("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate: three
  EXPECT_FALSE(gunzip("plain text").has_value());
  // The slash is encoded too, so the result fits inside a single path segment or query value.
  EXPECT_EQ(percent_encode("a b&c=d/~"), "a%20b%26c%3Dd%2F~");
}

TEST_F(PlaylistTest, FetchPlaylistUsesCurlWithTheBrowserIdentity) {
  auto answer = harness.call("fetch_playlist", {{"url", panel->url("/m3u/small.m3u")}});
  ASSERT_TRUE(answer.ok) << answer.error;
  // rfind with position 0 can match only at the very start, so a result of 0 means "starts with".
  // The same idiom is used throughout these tests.
  EXPECT_EQ(answer.value.get<std::string>().rfind("#EXTM3U", 0), 0u);
  const auto seen = panel->requests();
  // A single request shows that the second download method did not fetch the address again after
  // curl had succeeded.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(*FakePanel::header(seen[0], "User-Agent"),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0.0.0 "
            "Safari/537.36");
  EXPECT_EQ(*FakePanel::header(seen[0], "Accept-Language"), "en-US,en;q=0.9");
}

// Any user of the machine can read every command line (ps): while curl
// fetches a panel's playlist, none of them holds the password.
TEST_F(PlaylistTest, TheLoginNeverShowsOnACommandLine) {
  // The process id makes the word particular to this run, so a match cannot come from the command
  // line of another test process.
  const std::string password = "pw" + std::to_string(::getpid()) + "x";
  std::atomic<bool> done{false};
  CommandHarness::Answer answer;
  // The command blocks until the playlist has arrived, so it runs on its own thread while this one
  // scans /proc. The answer is written before done is set and read only after join(), so the two
  // threads never touch it at the same time.
  std::thread fetch([&] {
    // The slow path stretches the transfer to about 1.5 seconds. With a 20 ms pause between scans
    // that leaves time for dozens of looks at the running curl.
    answer = harness.call("fetch_playlist",
                          {{"url", panel->url("/slow/1500/m3u/small.m3u?username=u&password=" + password)}});
    done = true;
  });
  bool curl_seen = false;
  std::string leaked;
  while (!done) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      // Entries that are not processes, and processes that ended since the listing, have no such
      // file to open. The stream then reads as an empty line, which matches neither test below.
      std::ifstream in(entry.path() / "cmdline", std::ios::binary);
      const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The arguments in cmdline are separated by NUL bytes, and the first is the program name.
      // Looking for --globoff as well tells the curl started with curl_arguments() from an
      // unrelated one on the machine.
      if (line.rfind("curl", 0) == 0 && line.find("--globoff") != std::string::npos) curl_seen = true;
      if (line.find(password) != std::string::npos) leaked = line;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  fetch.join();
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_EQ(answer.value.get<std::string>().rfind("#EXTM3U", 0), 0u);
  // Without this check the next one would also pass if curl had never run or had been missed by
  // the scans.
  EXPECT_TRUE(curl_seen) << "curl did the fetch";
  EXPECT_EQ(leaked, "") << "a command line held the password";
}

TEST_F(PlaylistTest, FetchPlaylistDecodesGzAndTextWithEitherMethod) {
  const char* saved_path = getenv("PATH");
  // Copied into a string, because a later setenv may invalidate the pointer that getenv returned.
  const std::string original = saved_path ? saved_path : "";
  struct Case {
    std::string path;
    std::string starts_with;
  };
  // The ending .gz alone does not decide: the same name is served once as plain text and once as a
  // gzip file. The last case compares two full lines, so the number of replacement marks counts as
  // well: one after "Caf" and two before " TV".
  const std::vector<Case> cases = {
      {"/m3u/small.m3u.gz", "#EXTM3U"},           // ".gz" but plain text: unchanged
      {"/gzipfile/m3u/small.m3u.gz", "#EXTM3U"},  // ".gz" and a gzip file: decoded
      {"/gzip/m3u/small.m3u", "#EXTM3U"},         // Content-Encoding: decoded by the transfer
      {"/redirect/3/m3u/small.m3u", "#EXTM3U"},   // redirects followed
      {"/text/invalid-utf8", "#EXTM3U\n#EXTINF:-1,Caf\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD TV\n"},
  };
  // Both methods must give the same text for the same address, so the cases run once for each of
  // them.
  for (bool with_curl : {true, false}) {
    // Without curl on the search path the second method does the work.
    setenv("PATH", with_curl ? original.c_str() : "/nonexistent", 1);
    for (const auto& c : cases) {
      auto answer = harness.call("fetch_playlist", {{"url", panel->url(c.path)}});
      ASSERT_TRUE(answer.ok) << c.path << ": " << answer.error;
      EXPECT_EQ(answer.value.get<std::string>().rfind(c.starts_with, 0), 0u)
          << c.path << (with_curl ? " (curl)" : " (client)") << ": " << answer.value.dump().substr(0, 80);
    }
  }
  setenv("PATH", original.c_str(), 1);
}

TEST_F(PlaylistTest, DocumentsPastTheLimitAreRefused) {
  const char* saved_path = getenv("PATH");
  const std::string original = saved_path ? saved_path : "";
  setenv("PATH", "/nonexistent", 1);  // the client's own path
  // The limit is 512 * 1048576 = 536,870,912 bytes, so 600,000,000 announced bytes are already too
  // many.
  const std::string too_large = "answer too large: more than 512 MiB once decoded";
  // A ".gz" file of 600 KB holding 600 MiB: its unpacking stops at the limit.
  auto bomb = harness.call("fetch_playlist", {{"url", panel->url("/bombfile/600/list.m3u.gz")}});
  // The limit was hit while unpacking a body that had arrived, hence the prefix about reading it.
  // The announced length below is turned down earlier and counts as a failed download method.
  EXPECT_EQ(bomb.error, "Failed to read response body: " + too_large);
  // 600 MB announced: refused on its head.
  auto announced = harness.call("fetch_playlist", {{"url", panel->url("/gen/600000000/list.m3u")}});
  EXPECT_EQ(announced.error, "All download methods failed. Last error: " + too_large);
  setenv("PATH", original.c_str(), 1);
  EXPECT_EQ(gunzip(gzip_member(std::string(5000, 'x')), 4096), std::nullopt);
  // The limit is inclusive: 5000 bytes pass a limit of 5000 and set the flag at 4999. The flag is
  // needed because an oversized document and a damaged one both come back as nullopt.
  bool too_large_flag = false;
  EXPECT_EQ(gunzip(gzip_member(std::string(5000, 'x')), 5000, &too_large_flag), std::string(5000, 'x'));
  EXPECT_FALSE(too_large_flag);
  (void)gunzip(gzip_member(std::string(5000, 'x')), 4999, &too_large_flag);
  EXPECT_TRUE(too_large_flag);
}

TEST_F(PlaylistTest, AddressesWithSpacesWorkWithEitherMethod) {
  const char* saved_path = getenv("PATH");
  const std::string original = saved_path ? saved_path : "";
  for (bool with_curl : {true, false}) {
    setenv("PATH", with_curl ? original.c_str() : "/nonexistent", 1);
    // Clears the request of the curl pass, so that the count of one below holds for each method on
    // its own.
    panel->reset();
    auto answer = harness.call("fetch_playlist", {{"url", panel->url("/text/hello?logo=Sky News.png")}});
    ASSERT_TRUE(answer.ok) << answer.error;
    const auto seen = panel->requests();
    ASSERT_EQ(seen.size(), 1u);
    // A raw space would end the address within the request line, so it has to be sent as %20.
    EXPECT_EQ(seen[0]["request_line"], "GET /text/hello?logo=Sky%20News.png HTTP/1.1") << with_curl;
  }
  setenv("PATH", original.c_str(), 1);
  // Unlike a space, a line break is refused and not encoded: sent as it is, it would end the
  // request line and make "X: 1" a header of its own.
  auto refused = harness.call("fetch_playlist", {{"url", panel->url("/text/hello\nX: 1")}});
  EXPECT_EQ(refused.error,
            "All download methods failed. Last error: invalid address: it contains line breaks or other control "
            "characters");
}

TEST_F(PlaylistTest, NotFoundTextsOfBothCommands) {
  // An HTTP error status is reported as such, without the "All download methods failed" prefix
  // that the other failures of this command carry.
  auto fetched = harness.call("fetch_playlist", {{"url", panel->url("/missing.m3u")}});
  EXPECT_EQ(fetched.error, "HTTP error: 404 - Not Found");
  // 599 has no standard reason phrase, so the text falls back to "Unknown".
  auto odd = harness.call("fetch_playlist", {{"url", panel->url("/status/599/text/hello")}});
  EXPECT_EQ(odd.error, "HTTP error: 599 - Unknown");
  auto parsed = harness.call("fetch_and_parse_playlist", {{"url", panel->url("/missing.m3u")}});
  EXPECT_EQ(parsed.error, "Download failed: HTTP 404 Not Found");
  EXPECT_EQ(files_left(), 0u);
}

TEST_F(PlaylistTest, OnlyHttpAddressesAndNeverAnOption) {
  for (const std::string& url : {std::string("file:///etc/hostname"), std::string("-o") + (temp / "evil").string(),
                                 panel->url("/redirect-to/file%3A%2F%2F%2Fetc%2Fhostname")}) {
    auto answer = harness.call("fetch_playlist", {{"url", url}});
    ASSERT_FALSE(answer.ok) << url;
    EXPECT_EQ(answer.error.rfind("All download methods failed. Last error: ", 0), 0u) << answer.error;
  }
  EXPECT_FALSE(fs::exists(temp / "evil"));
  auto parsed = harness.call("fetch_and_parse_playlist", {{"url", "file:///etc/hostname"}});
  EXPECT_EQ(parsed.error.rfind("Request failed: ", 0), 0u) << parsed.error;
}

TEST_F(PlaylistTest, FetchAndParseReturnsChannelsAndRemovesItsFile) {
  auto answer = harness.call("fetch_and_parse_playlist", {{"url", panel->url("/gzip/m3u/small.m3u")}});
  ASSERT_TRUE(answer.ok) << answer.error;
  // The whole object is compared, so a key too many fails as well as a missing one. A tvgName
  // without a value has to be present as null.
  const json expected_first = {{"id", "1"},
                               {"name", "BBC News"},
                               {"logo", "http://img.example/news.png"},
                               {"group", "News"},
                               {"url", "http://127.0.0.1/live/news.ts"},
                               {"tvgId", "news.uk"},
                               {"tvgName", nullptr},
                               {"tvgLogo", "http://img.example/news.png"}};
  ASSERT_EQ(answer.value["channels"].size(), 3u);
  EXPECT_EQ(answer.value["channels"][0], expected_first);
  EXPECT_EQ(answer.value["channels"][1]["url"], "udp://239.0.0.1:1234");
  // A comma also separates the attributes from the name in an EXTINF line, so this name shows that
  // the split does not cut at the comma inside it.
  EXPECT_EQ(answer.value["channels"][2]["name"], "News, Weather");
  EXPECT_EQ(answer.value["groups"].size(), 2u);
  EXPECT_EQ(files_left(), 0u) << "the temporary playlist is deleted after the parse";

  const auto seen = panel->requests();
  // The parsing command introduces itself as Firefox, not with the Chrome identity of
  // curl_arguments(), so each command has its own expected text.
  EXPECT_EQ(*FakePanel::header(seen[0], "User-Agent"),
            "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0) Gecko/20100101 Firefox/119.0");
}

TEST_F(PlaylistTest, FailedDownloadLeavesNoPartialFile) {
  // The connection ends half-way through the announced body.
  auto answer = harness.call("fetch_and_parse_playlist", {{"url", panel->url("/truncate/m3u/gen/5000.m3u")}});
  // "Stream error: " marks a body that broke off after the answer had begun, as opposed to
  // "Request failed: ", which the refused file address gets above.
  EXPECT_EQ(answer.error.rfind("Stream error: ", 0), 0u) << answer.error;
  EXPECT_EQ(files_left(), 0u);
}

TEST_F(PlaylistTest, ConcurrentCallsEachGetTheirOwnFile) {
  std::vector<std::future<CommandHarness::Answer>> calls;
  for (int i = 0; i < 4; ++i) {
    // i is captured by value, since the loop goes on changing it while the thread runs. The lists
    // differ in length, 2000 to 2003 channels, so calls that mixed up their files would show a
    // wrong count.
    calls.push_back(std::async(std::launch::async, [&, i] {
      return harness.call("fetch_and_parse_playlist",
                          {{"url", panel->url("/m3u/gen/" + std::to_string(2000 + i) + ".m3u")}});
    }));
  }
  for (int i = 0; i < 4; ++i) {
    auto answer = calls[i].get();
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.value["channels"].size(), static_cast<std::size_t>(2000 + i));
  }
  EXPECT_EQ(files_left(), 0u);
}

TEST_F(PlaylistTest, ProgressEventsAtMostEveryHalfSecond) {
  // 3 MiB spread over about two seconds.
  const auto start = std::chrono::steady_clock::now();
  auto answer = harness.call("fetch_and_parse_playlist", {{"url", panel->url("/slow/2000/bytes/3145728")}});
  // Measured around the whole call, so it is at least as long as the transfer and the limit on
  // events below is never too strict. The division rounds down: 2100 ms allows 4 reports.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(answer.ok) << answer.error;
  const auto events = harness.events.payloads("m3u_download_progress");
  // At least one report during the transfer and the closing one; without the first, the loop below
  // would check nothing.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.back(), "Download Complete. 3.00 MB. processing...");
  // Reports while the bytes arrive, in order and growing, never more than
  // one per half second of the transfer (however long the machine made it).
  const std::size_t downloading = events.size() - 1;
  EXPECT_LE(downloading, static_cast<std::size_t>(elapsed / std::chrono::milliseconds(500)));
  double before = 0;
  for (std::size_t i = 0; i < downloading; ++i) {
    const auto text = events[i].get<std::string>();
    ASSERT_EQ(text.rfind("Downloading... ", 0), 0u) << text;
    ASSERT_EQ(text.substr(text.size() - 3), " MB") << text;
    double megabytes = 0;
    // The prefix has 15 characters and " MB" has 3. "Downloading... 1.50 MB" is 22 long, so 22 -
    // 18 = 4 characters remain: "1.50".
    const std::string number = text.substr(15, text.size() - 18);
    // from_chars ignores the locale and always expects a point as the decimal sign.
    ASSERT_EQ(std::from_chars(number.data(), number.data() + number.size(), megabytes).ec, std::errc()) << text;
    EXPECT_GT(megabytes, before) << text;
    EXPECT_LE(megabytes, 3.0) << text;
    before = megabytes;
  }
  // 1572864 / 1048576 = 1.5, so a megabyte here is 1024 * 1024 bytes, shown with two decimals.
  EXPECT_EQ(progress_downloading(1572864), "Downloading... 1.50 MB");
}

TEST(ProgressText, IsTheSameUnderACommaLocale) {
  // GTK sets the process locale from the environment at start; a German one
  // writes decimals with a comma. Made here with localedef, as a machine may
  // have no compiled locales at all.
  const fs::path dir = fs::temp_directory_path() / ("kestro_locale_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string make = "localedef -i de_DE -f UTF-8 " + (dir / "de_DE.UTF-8").string() + " 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0) << "localedef could not build de_DE.UTF-8";
  // glibc searches LOCPATH for compiled locales, so it must be set before setlocale is called.
  setenv("LOCPATH", dir.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  char printed[16];
  // Proves that printf-style formatting now writes a comma; otherwise the two checks below would
  // pass without testing anything.
  std::snprintf(printed, sizeof printed, "%.2f", 1.5);
  EXPECT_STREQ(printed, "1,50");  // the locale took
  EXPECT_EQ(progress_downloading(1572864), "Downloading... 1.50 MB");
  EXPECT_EQ(progress_complete(3145728), "Download Complete. 3.00 MB. processing...");
  // The locale holds for the whole process, so it goes back to "C", the one a program starts with,
  // before other tests format numbers.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kestro::net
