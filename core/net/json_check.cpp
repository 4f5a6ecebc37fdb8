#include "core/net/json_check.h"

#include <simdjson.h>

namespace kestro::net {

std::size_t json_padding() { return simdjson::SIMDJSON_PADDING; }

Status check_json(std::string& text) {
  if (text.capacity() < text.size() + simdjson::SIMDJSON_PADDING) text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  // One parser per thread keeps its buffers between calls.
  thread_local simdjson::dom::parser parser;
  auto document = parser.parse(text.data(), text.size(), false);
  if (document.error() != simdjson::SUCCESS) return fail(simdjson::error_message(document.error()));
  // Very large documents would keep the parser's buffers large for the thread's life.
  if (text.size() > 16 * 1024 * 1024) parser = simdjson::dom::parser();
  return ok_status();
}

}  // namespace kestro::net
