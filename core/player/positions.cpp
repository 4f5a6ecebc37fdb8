/*
 * Reads the whole position file, checks that it parses as a JSON array and hands back the text
 * itself instead of the parsed value.
 */
#include "core/player/positions.h"

#include <cerrno>
#include <fstream>
#include <sstream>

#include "core/common/process.h"

namespace kestro::player {

Outcome read_mpv_positions(const std::optional<std::filesystem::path>& file) {
  if (!file) return fail("Could not determine home directory");
  std::ifstream in(*file, std::ios::binary);
  if (!in) {
    // A failed stream open need not set errno, so zero is reported as a missing file.
    const int error = errno != 0 ? errno : ENOENT;
    return fail("Could not read timestamp file: " + system_reason(error));
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return fail("Could not read timestamp file: read failed");
  std::string text = buffer.str();
  // Strips the UTF-8 byte order mark, since the raw text is what gets passed on.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);

  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return fail("Invalid JSON in timestamp file: " + std::string(e.what()));
  }
  if (!parsed.is_array()) return fail("Expected JSON array format");
  // Passed on as stored, keeping each record's field order.
  return Reply{RawJson{std::move(text)}};
}

}  // namespace kestro::player
