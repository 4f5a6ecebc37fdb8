// What a command answers with. Most commands answer an ordinary JSON value;
// a command that already holds valid JSON text (a panel's answer) passes it
// through untouched, and a command whose result is bytes answers raw bytes,
// which reach the interface as a Uint8Array.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "core/common/result.h"

namespace kestro {

// Text that is already one valid JSON value.
struct RawJson {
  std::string text;
};

struct Bytes {
  std::vector<std::uint8_t> data;
};

using Reply = std::variant<nlohmann::json, RawJson, Bytes>;
using Outcome = Result<Reply>;

}  // namespace kestro
