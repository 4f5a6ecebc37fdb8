#include "core/guide/name_keys.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace kestro::guide {
namespace {

// The same table drives the interface's tests, so the two cannot drift.
nlohmann::json measures() {
  std::ifstream file(std::string(KESTRO_TEST_FIXTURES) + "/guide-text-measures.json");
  return nlohmann::json::parse(file);
}

TEST(TextMeasures, FollowTheSharedTable) {
  const nlohmann::json table = measures();
  ASSERT_FALSE(table["nameKey"].empty());
  for (const auto& row : table["nameKey"]) EXPECT_EQ(name_key(row[0].get<std::string>()), row[1]) << row;
  for (const auto& row : table["phonetic"]) EXPECT_EQ(phonetic_code(row[0].get<std::string>()), row[1]) << row;
  for (const auto& row : table["editDistance"]) {
    EXPECT_EQ(edit_distance(row[0].get<std::string>(), row[1].get<std::string>()), row[2].get<std::size_t>()) << row;
    EXPECT_EQ(edit_distance(row[1].get<std::string>(), row[0].get<std::string>()), row[2].get<std::size_t>()) << row;
  }
}

}  // namespace
}  // namespace kestro::guide
