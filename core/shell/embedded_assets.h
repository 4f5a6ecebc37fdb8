// The interface files compiled into the program, each Brotli-compressed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::shell {

struct EmbeddedFile {
  std::string_view path;  // relative to the interface root, "/"-separated
  const unsigned char* data;
  std::size_t size;
};

// Generated at build time from the built interface.
const std::vector<EmbeddedFile>& embedded_files();

struct Asset {
  std::string mime_type;
  std::string content;  // decompressed
};

// Looks up the file for a request path such as "/index.html" or "/" (the
// entry page). Absent when there is no such file.
std::optional<Asset> load_asset(std::string_view request_path);

std::string_view mime_type_for(std::string_view path);

}  // namespace kestro::shell
