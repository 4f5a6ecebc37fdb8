// The signed update download against the fake panel as the update server,
// with a throw-away release key made by gpg for this run.
#include "core/net/update_signature.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>

#include "core/common/process.h"
#include "core/common/task_runtime.h"
#include "core/net/native_http.h"
#include "core/net/update_download.h"
#include "core/net/update_source.h"
#include "core/shell/command_table.h"
#include "core/shell/dispatcher.h"
#include "core/shell/services/shell_services.h"
#include "tests/core/recording_events.h"
#include "tests/fake_panel/fake_panel.h"

namespace kestro::net {
namespace {

using nlohmann::json;
using testing::FakePanel;
namespace fs = std::filesystem;

// One name for the served files, the addresses and the expected targets, so they cannot drift
// apart.
const std::string kAsset = "KestroIPT_2.0.0_amd64.deb";

void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, closed at the end of this statement. The bytes are therefore on
  // disk before a caller signs, serves or runs the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A gpg home with one new signing key; its agent is stopped at the end.
struct ThrowAwayKey {
  explicit ThrowAwayKey(const fs::path& home) : home(home) {
    fs::create_directories(home);
    // gpg complains about a home folder that other users can access, so only the owner keeps any
    // rights.
    fs::permissions(home, fs::perms::owner_all);
    gpg({"--quick-gen-key", "KestroIPT Test <test@example.invalid>", "ed25519", "sign", "never"});
    // Both exports hold the same public key, which lets the tests compare the decoded armour with
    // the binary form byte for byte.
    binary = gpg({"--export"});
    armored = gpg({"--armor", "--export"});
  }
  ~ThrowAwayKey() { (void)run_captured({"gpgconf", "--homedir", home.string(), "--kill", "gpg-agent"}); }
  std::string gpg(std::vector<std::string> args) const {
    // --homedir keeps the user's own keyring out of the run, and --batch stops gpg from asking
    // questions that nobody would answer.
    std::vector<std::string> argv = {"gpg", "--homedir", home.string(), "--batch", "--yes", "--passphrase", ""};
    argv.insert(argv.end(), args.begin(), args.end());
    auto run = run_captured(argv);
    // A failing gpg marks the test as failed but does not stop it; the caller goes on with an
    // empty string.
    EXPECT_TRUE(run && run->exit_status == 0) << (run ? run->err : run.error());
    return run ? run->out : "";
  }
  void sign(const fs::path& file, const fs::path& signature) const {
    gpg({"--detach-sign", "-o", signature.string(), file.string()});
  }
  fs::path home;
  std::string binary;
  std::string armored;
};

class SignedUpdateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The order matters: the key lives under root, the signatures need the key, and the panel is
    // started last on a folder that is already complete.
    root = new fs::path(fs::temp_directory_path() / ("kestro_signed_update_" + std::to_string(::getpid())));
    key = new ThrowAwayKey(*root / "gnupg");
    const fs::path served = *root / "served";
    // good: signed; bad: the signature of other bytes; missing: none;
    // garbage: a .sig that is no signature.
    write_file(served / "good" / kAsset, std::string(300000, 'k'));
    key->sign(served / "good" / kAsset, served / "good" / (kAsset + ".sig"));
    write_file(served / "bad" / kAsset, std::string(300000, 'x'));
    write_file(*root / "other", "other bytes");
    // A genuine signature by the right key, but made over other bytes. This case therefore fails
    // only if the signature is checked against the content of the file.
    key->sign(*root / "other", served / "bad" / (kAsset + ".sig"));
    write_file(served / "missing" / kAsset, "unsigned");
    write_file(served / "garbage" / kAsset, "anything");
    write_file(served / "garbage" / (kAsset + ".sig"), "not a signature");
    panel = new FakePanel(FakePanel::Options{.update_dir = served.string()});
  }
  static void TearDownTestSuite() {
    delete panel;
    // The key's destructor passes its home folder to gpgconf, so it has to run before that folder
    // is removed.
    delete key;
    fs::remove_all(*root);
    delete root;
  }
  void SetUp() override {
    // The folder lies under root and is named after the test, so tests do not see each other's
    // downloads and the suite's teardown removes them all.
    dir = *root / ("downloads_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::create_directories(dir);
  }

  static fs::path* root;
  static ThrowAwayKey* key;
  static FakePanel* panel;
  testing::RecordingEvents events;
  fs::path dir;
};
fs::path* SignedUpdateTest::root = nullptr;
ThrowAwayKey* SignedUpdateTest::key = nullptr;
FakePanel* SignedUpdateTest::panel = nullptr;

TEST_F(SignedUpdateTest, KeepsOnlyAFileWithAGoodSignature) {
  // A signature over other bytes and a .sig that is no signature at all give the same text. Only
  // an unpublished signature is reported differently, with the HTTP status that the request for it
  // got.
  const std::string bad_key = "Signature check failed: the file is not signed with the KestroIPT release key";
  struct Case {
    std::string path;
    std::string error;  // empty: succeeds
  };
  const std::vector<Case> cases = {
      {"/updates/good/" + kAsset, ""},
      {"/nolength/updates/good/" + kAsset, ""},
      {"/updates/bad/" + kAsset, bad_key},
      {"/updates/garbage/" + kAsset, bad_key},
      {"/updates/missing/" + kAsset,
       "Signature check failed: no signature was published for this file (HTTP 404 Not Found)"},
      {"/updates/none/" + kAsset, "HTTP 404 Not Found"},
  };
  for (const auto& c : cases) {
    const auto target = (dir / kAsset).string();
    // Every case writes to the same name, so the file of an earlier success must go first;
    // otherwise the check that nothing stays would find the old one.
    fs::remove(target);
    // The result of dearmor is passed on unopened, so a key that cannot be read reaches
    // download_update as an error.
    auto answer = download_update(panel->url(c.path), dir, events, dearmor(key->armored));
    if (c.error.empty()) {
      ASSERT_TRUE(answer) << c.path << ": " << answer.error();
      EXPECT_EQ(std::get<json>(answer.value()), target);
      EXPECT_EQ(fs::file_size(target), 300000u);
    } else {
      ASSERT_FALSE(answer) << c.path;
      EXPECT_EQ(answer.error(), c.error) << c.path;
      EXPECT_FALSE(fs::exists(target)) << c.path << ": an unverified file must not stay";
    }
  }
}

// The page names an address, never a path: the installer lands in the
// application's own folder, and the system's opener gets that file alone,
// once checked.
TEST_F(SignedUpdateTest, ThePageNamesNoPathAndOnlyTheCheckedFileIsOpened) {
  const fs::path key_file = dir / "release-key.gpg";
  // The commands called below take no key as an argument; the test's own key reaches them through
  // the KESTRO_UPDATE_KEY_FILE variable.
  write_file(key_file, key->binary);
  const fs::path bin = dir / "bin";
  // This script takes the place of the system's opener. It appends all its arguments as one line
  // to opened.txt beside itself, so the file shows both how often it was called and with what.
  write_file(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/opened.txt\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // Kept to restore PATH at the end. The bin folder goes in front of it, so that this xdg-open is
  // found before an installed one while all other programs stay reachable.
  const std::string saved_path = std::getenv("PATH");
  ::setenv("KESTRO_UPDATE_KEY_FILE", key_file.c_str(), 1);
  ::setenv("PATH", (bin.string() + ":" + saved_path).c_str(), 1);

  shell::ShellServices services;
  services.folders.data = dir / "data";
  // The context is given pointers to the runtime and the services, so both are declared before it
  // and destroyed after it.
  TaskRuntime runtime{2, 1};
  shell::CommandContext context{events, &runtime, nullptr, &services};
  const shell::CommandTable table = shell::app_command_table();
  shell::Dispatcher dispatcher{table, runtime, context};
  // Dispatching answers through a callback. Waiting on the promise turns this into a plain call,
  // so each step below has finished before the next one starts, whichever thread delivers the
  // answer.
  const auto call = [&](std::string_view name, const json& args) {
    std::promise<Outcome> result;
    dispatcher.dispatch(name, args, [&](Outcome o) { result.set_value(std::move(o)); });
    return result.get_future().get();
  };

  const fs::path chosen_by_page = dir / "home" / ".bashrc";
  // Asked before any download, and again after one that failed its check, to show that a rejected
  // file never becomes the one to open.
  EXPECT_EQ(call("open_update", json::object()).error(), "No checked update to open");
  auto bad = call("download_update", {{"url", panel->url("/updates/bad/" + kAsset)}, {"filePath", chosen_by_page}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(call("open_update", json::object()).error(), "No checked update to open");
  // The page still sends a filePath. The command succeeds, but the checks below find the file
  // under the data folder and nothing at the path the page chose.
  auto good = call("download_update", {{"url", panel->url("/updates/good/" + kAsset)}, {"filePath", chosen_by_page}});
  ASSERT_TRUE(good) << good.error();
  const fs::path written = dir / "data" / "updates" / kAsset;
  EXPECT_EQ(std::get<json>(good.value()), written.string());
  EXPECT_EQ(fs::file_size(written), 300000u);
  EXPECT_FALSE(fs::exists(chosen_by_page));

  auto opened = call("open_update", json::object());
  EXPECT_TRUE(opened) << opened.error();
  std::ifstream in(bin / "opened.txt");
  const std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Exactly one line with one path: the opener ran once, and only with the checked file.
  EXPECT_EQ(seen, written.string() + "\n");
  // No general program runner is left for the page.
  EXPECT_EQ(call("run_program", {{"program", "curl"}, {"args", {"-o", chosen_by_page, "http://h/"}}}).error(),
            "command run_program not found");

  ::setenv("PATH", saved_path.c_str(), 1);
  ::unsetenv("KESTRO_UPDATE_KEY_FILE");
}

TEST(UpdateFileName, TheAddressesLastSegmentAsAPlainName) {
  // Percent codes are not decoded, so %2F never turns into a slash. In "..%2F..%2F.bashrc" the
  // leading dot and each % become underscores, which gives "_._2F.._2F.bashrc". A name that is too
  // long is cut before its ending: 196 letters and ".deb" make 200 characters. With no last
  // segment the name is "update.dmg".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://h/r/KestroIPT_2.0.0_amd64.deb", "KestroIPT_2.0.0_amd64.deb"},
      {"https://h/r/a.deb?token=1#x", "a.deb"},
      {"https://h/r/..%2F..%2F.bashrc", "_._2F.._2F.bashrc"},
      {"https://h/r/a%20b.deb", "a_20b.deb"},
      {"https://h/r/..", "_."},
      {"https://h/r/.hidden.deb", "_hidden.deb"},
      {"https://h/r/", "update.dmg"},
      {"https://h", "update.dmg"},
      {"https://h/r/x y$(id).deb", "x_y__id_.deb"},
      {"https://h/" + std::string(300, 'a') + ".deb", std::string(196, 'a') + ".deb"},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(update_file_name(url), name) << url;
}

TEST_F(SignedUpdateTest, WithoutAReleaseKeyNothingIsDownloaded) {
  // SetUp does not reset the shared panel here, so requests from earlier tests have to be cleared
  // before the log can be expected to be empty.
  panel->reset();
  const auto target = (dir / kAsset).string();
  // The address is one that succeeds with a key, so the missing key is the only reason left to
  // fail.
  auto answer = download_update(panel->url("/updates/good/" + kAsset), dir, events,
                                Result<std::string>(fail("Signature check failed: this build carries no release key")));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Signature check failed: this build carries no release key");
  EXPECT_FALSE(fs::exists(target));
  // No request at all, not even for the signature, shows that the key is looked at before anything
  // is fetched.
  EXPECT_TRUE(panel->requests().empty());
  EXPECT_TRUE(events.payloads("download_progress").empty());
}

TEST_F(SignedUpdateTest, ArmouredAndBinaryKeysAreTheSamePackets) {
  auto from_armour = dearmor(key->armored);
  ASSERT_TRUE(from_armour) << from_armour.error();
  EXPECT_EQ(from_armour.value(), key->binary);
  // Input that is already binary comes back unchanged, so a key file may be in either form.
  EXPECT_EQ(dearmor(key->binary).value(), key->binary);
  std::string crlf;
  // Rewrites the armour with CRLF line ends, which must decode to the same bytes.
  for (char c : key->armored) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  EXPECT_EQ(dearmor(crlf).value(), key->binary);
  // Cut short, or with a character Base64 does not have.
  EXPECT_FALSE(dearmor(key->armored.substr(0, key->armored.size() / 2)));
  EXPECT_FALSE(dearmor("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmD*E\n-----END PGP PUBLIC KEY BLOCK-----\n"));
}

TEST(UpdateAddresses, SignatureAndReleaseList) {
  EXPECT_EQ(signature_url("https://h/r/KestroIPT_1_amd64.deb"), "https://h/r/KestroIPT_1_amd64.deb.sig");
  // The ending goes onto the path, before the query. Added at the very end it would land in the
  // fragment, and the request would name the unsigned file again.
  EXPECT_EQ(signature_url("https://h/a.deb?token=1#x"), "https://h/a.deb.sig?token=1#x");
  // The slash at the end of the base address must not be doubled; the second case has none and
  // gets one.
  EXPECT_EQ(releases_url({"https://git.example.org/", "team", "app"}),
            "https://git.example.org/api/v1/repos/team/app/releases?limit=1");
  EXPECT_EQ(releases_url({"http://127.0.0.1:8080", "o", "r"}),
            "http://127.0.0.1:8080/api/v1/repos/o/r/releases?limit=1");
}

TEST(NativeHttp, AnswersEveryStatusAndFailsOnlyWithoutAnAnswer) {
  FakePanel panel;
  auto ok = http_get(panel.url("/text/hello"), std::chrono::seconds(5));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(std::get<json>(ok.value())["status"], 200);
  EXPECT_FALSE(std::get<json>(ok.value())["body"].get<std::string>().empty());
  // A 404 is still an answer: the call succeeds, and the caller has to look at the status.
  auto missing = http_get(panel.url("/nothing"), std::chrono::seconds(5));
  ASSERT_TRUE(missing) << missing.error();
  EXPECT_EQ(std::get<json>(missing.value())["status"], 404);
  // The panel holds the answer back for longer than the 500 ms allowed, so the call has to end by
  // its own timeout.
  auto stalled = http_get(panel.url("/stall/text/hello"), std::chrono::milliseconds(500));
  ASSERT_FALSE(stalled);
  EXPECT_EQ(stalled.error().rfind("HTTP request failed: ", 0), 0u) << stalled.error();
  EXPECT_EQ(http_get("file:///etc/passwd", std::chrono::seconds(5)).error(),
            "HTTP request failed: only http and https addresses can be requested");
}

}  // namespace
}  // namespace kestro::net
