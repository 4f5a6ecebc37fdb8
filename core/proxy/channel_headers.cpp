/*
 * Turns a channel's optional header values into request fields, checking each one first. An absent
 * or empty value yields no field, and the first bad value fails the whole call, the user agent
 * being checked before the referer.
 */
#include "core/proxy/channel_headers.h"

#include <string_view>

namespace kestro::proxy {
namespace {

bool has_control(std::string_view value) {
  // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and count as control
  // characters.
  for (const unsigned char c : value) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

Result<net::Headers> channel_header_fields(const ChannelHeaders& channel) {
  net::Headers fields;
  const struct {
    const std::optional<std::string>& value;
    const char* field;
    const char* label;
  } each[] = {{channel.user_agent, "User-Agent", "user agent"}, {channel.referer, "Referer", "referer"}};
  for (const auto& [value, field, label] : each) {
    if (!value || value->empty()) continue;
    if (has_control(*value)) return fail(std::string("Invalid ") + label + ": control characters are not allowed");
    fields.emplace_back(field, *value);
  }
  return fields;
}

}  // namespace kestro::proxy
