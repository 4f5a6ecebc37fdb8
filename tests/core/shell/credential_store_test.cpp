// Runs against the real Secret Service: CTest starts this program under
// with_keyring.sh (a private bus with an unlocked gnome-keyring,
// KESTRO_KEYRING_TEST=live) and once with an unreachable session bus
// (KESTRO_KEYRING_TEST=absent). Run alone, it skips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "services_fixture.h"

namespace kestro::shell {
namespace {

using nlohmann::json;

// An unset variable gives an empty string, which equals neither live nor absent, so both tests
// skip.
std::string mode() {
  const char* value = std::getenv("KESTRO_KEYRING_TEST");
  return value != nullptr ? value : "";
}

class CredentialStoreTest : public testing::ServicesTest {
 protected:
  // Puts the store from make_credential_store into the services, so the commands below reach the
  // real Secret Service.
  CredentialStoreTest() { services.credentials = make_credential_store(); }
};

TEST_F(CredentialStoreTest, PasswordsRoundTripPerPlaylist) {
  if (mode() != "live") GTEST_SKIP() << "needs with_keyring.sh";
  // A playlist without a password reads as null, not as an error. This first check relies on a
  // keyring that holds nothing for p1 yet.
  EXPECT_EQ(ok("credential_get", {{"playlistId", "p1"}}), json(nullptr));
  EXPECT_EQ(ok("credential_set", {{"playlistId", "p1"}, {"password", "s3cr3t ünï"}}), json(nullptr));
  EXPECT_EQ(ok("credential_set", {{"playlistId", "p2"}, {"password", "other"}}), json(nullptr));
  EXPECT_EQ(ok("credential_get", {{"playlistId", "p1"}}), json("s3cr3t ünï"));
  // Setting again replaces the entry.
  ok("credential_set", {{"playlistId", "p1"}, {"password", "changed"}});
  EXPECT_EQ(ok("credential_get", {{"playlistId", "p1"}}), json("changed"));

  EXPECT_EQ(ok("credential_delete", {{"playlistId", "p1"}}), json(nullptr));
  EXPECT_EQ(ok("credential_get", {{"playlistId", "p1"}}), json(nullptr));
  // Deleting p1 must leave p2 alone, which shows that entries are kept apart by playlist id.
  EXPECT_EQ(ok("credential_get", {{"playlistId", "p2"}}), json("other"));
  EXPECT_EQ(ok("credential_delete", {{"playlistId", "p1"}}), json(nullptr));  // nothing left to delete
  EXPECT_EQ(error("credential_set", {{"playlistId", ""}, {"password", "x"}}),
            "Failed to save password: the playlist id is empty");
}

// Each of the three commands names its own action in front of the shared reason, so a user can
// tell a failed save from a failed read or delete.
TEST_F(CredentialStoreTest, NoReachableStoreFailsWithAClearText) {
  if (mode() != "absent") GTEST_SKIP() << "needs an unreachable session bus";
  // With a start position of 0, rfind can match at the beginning only, which makes this a prefix
  // test. The expected prefixes stop at the opening parenthesis, so the detail after it is free to
  // vary.
  const auto starts_with = [](const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
  };
  const std::string set = error("credential_set", {{"playlistId", "p1"}, {"password", "s3cr3t"}});
  EXPECT_TRUE(starts_with(set, "Failed to save password: no credential store is available (")) << set;
  // The error text may be shown or logged, so it must not carry the password that was being saved.
  EXPECT_EQ(set.find("s3cr3t"), std::string::npos);
  const std::string get = error("credential_get", {{"playlistId", "p1"}});
  EXPECT_TRUE(starts_with(get, "Failed to read password: no credential store is available (")) << get;
  const std::string del = error("credential_delete", {{"playlistId", "p1"}});
  EXPECT_TRUE(starts_with(del, "Failed to delete password: no credential store is available (")) << del;
}

}  // namespace
}  // namespace kestro::shell
