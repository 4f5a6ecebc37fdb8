#include "core/guide/programme_records.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/guide/stored_cipher.h"

namespace kestro::guide {
namespace {

TEST(ProgrammeRecords, AreTheInterfacesRecordForm) {
  ChannelProgrammes programmes;
  programmes.add(1709319600000, 1709323200000, "News \"Live\"\n", "Line\\ two");
  programmes.add(1709323200000, 1709326800000, "", "bad \xff byte, ok é");
  const auto records = nlohmann::json::parse(programme_records_json("bbc1.uk", programmes, 42));
  EXPECT_EQ(records, nlohmann::json::parse(R"([
    {"id":"bbc1.uk-1709319600000","channelId":"bbc1.uk","title":"News \"Live\"\n","description":"Line\\ two",
     "start":"2024-03-01T19:00:00.000Z","end":"2024-03-01T20:00:00.000Z","timestamp":42},
    {"id":"bbc1.uk-1709323200000","channelId":"bbc1.uk","title":"No Information","description":"bad \ufffd byte, ok é",
     "start":"2024-03-01T20:00:00.000Z","end":"2024-03-01T21:00:00.000Z","timestamp":42}
  ])"));
  EXPECT_EQ(programme_records_json("x", {}, 1), "[]");
}

TEST(ProgrammeRecords, TimesAreIsoUtcWithMilliseconds) {
  EXPECT_EQ(iso_time(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(iso_time(951782400123), "2000-02-29T00:00:00.123Z");
  EXPECT_EQ(iso_time(-1), "1969-12-31T23:59:59.999Z");
}

constexpr std::string_view kPassphrase = "guide-passphrase-for-tests-30c";

TEST(StoredCipher, ReadsWhatOpensslWritesAndBack) {
  // openssl enc -aes-256-cbc -md md5 -salt -base64 (the format the interface reads and writes)
  const auto plain = decipher_from_storage(
      "U2FsdGVkX1/1gYISFpnArUkha8Pd1464+fYx4DpLfZJkNUqwwKDhn1FXfbDaloUMwyU5UBRxdSjOzqBPlaXLUw==", kPassphrase);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(plain.value(), R"([{"title":"Nachrichten für alle"}])");

  for (const std::string& text : {std::string(), std::string("x"), std::string(16, 'y'), std::string(100000, 'z')}) {
    const auto sealed = encipher_for_storage(text, kPassphrase);
    ASSERT_TRUE(sealed);
    EXPECT_TRUE(sealed->starts_with("U2FsdGVkX1"));  // "Salted__"
    const auto opened = decipher_from_storage(sealed.value(), kPassphrase);
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(opened.value(), text);
  }
}

TEST(StoredCipher, RefusesWhatItCannotRead) {
  const std::string sealed = encipher_for_storage("[1,2,3]", kPassphrase).value();
  const struct {
    std::string text;
    std::string passphrase;
    const char* reason;
  } cases[] = {
      {sealed, "another passphrase of thirty c", "wrong passphrase or damaged data"},
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", std::string(kPassphrase), "not in the salted format"},
      {"not base64!", std::string(kPassphrase), "not Base64 text"},
  };
  for (const auto& c : cases) {
    const auto opened = decipher_from_storage(c.text, c.passphrase);
    ASSERT_FALSE(opened) << c.text;
    EXPECT_EQ(opened.error(), c.reason) << c.text;
  }
}

}  // namespace
}  // namespace kestro::guide
