/*
 * Serves the interface files compiled into the program. A request path loses its leading slashes,
 * is matched against the table, and the entry found is decompressed with Brotli and returned with
 * a MIME type taken from its suffix. Nothing is cached, so a second load of the same file
 * decompresses it again. An unknown path and data that does not decode both give an empty
 * optional, so the caller cannot tell them apart.
 */
#include "core/shell/embedded_assets.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace kestro::shell {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::optional<std::string> decompress(const EmbeddedFile& file) {
  std::string out;
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  size_t available_in = file.size;
  const uint8_t* next_in = file.data;
  std::array<uint8_t, 64 * 1024> buffer{};
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // The result starts as "more output" so that the loop runs at least once. Each pass empties up
  // to 64 KiB into `out`. All the input is offered at the start, so a decoder asking for more
  // input has met a truncated stream, which counts as a failure below.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    size_t available_out = buffer.size();
    uint8_t* next_out = buffer.data();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

}  // namespace

std::string_view mime_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},        {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"}, {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},        {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},         {".webp", "image/webp"},       {".ico", "image/x-icon"},
      {".woff", "font/woff"},        {".woff2", "font/woff2"},      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"}, {".map", "application/json"},  {".txt", "text/plain"},
  };
  // Each suffix carries its dot, so "app.mjs" does not match ".js" and the order of the table does
  // not matter. Case counts: "A.PNG" gets the default type.
  for (const auto& [suffix, type] : kTypes) {
    if (ends_with(path, suffix)) return type;
  }
  return "application/octet-stream";
}

std::optional<Asset> load_asset(std::string_view request_path) {
  std::string_view path = request_path;
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // Both "/" and an empty path end up here; "//a/b.js" has become "a/b.js".
  if (path.empty()) path = "index.html";
  for (const auto& file : embedded_files()) {
    if (file.path != path) continue;
    auto content = decompress(file);
    if (!content) return std::nullopt;
    return Asset{std::string(mime_type_for(path)), std::move(*content)};
  }
  return std::nullopt;
}

}  // namespace kestro::shell
