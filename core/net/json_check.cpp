#include "core/net/json_check.h"

#include <simdjson.h>

#include <cctype>
#include <string_view>
#include <vector>

namespace kestro::net {
namespace {

// The JSON grammar alone (RFC 8259), numbers as digits without a range:
// what the parser refuses only because a number does not fit a 64-bit
// integer or a double (a 30-digit id, 1e400) is still valid JSON, and the
// page reads it like any other. Iterative, so deep nesting cannot exhaust
// the stack.
class GrammarCheck {
 public:
  explicit GrammarCheck(std::string_view text) : s_(text) {}

  bool run() {
    std::vector<char> open;  // '{' or '['
    skip_blank();
    if (!value(open)) return false;
    while (!open.empty()) {
      skip_blank();
      const char close = open.back() == '{' ? '}' : ']';
      if (peek() == close) {
        ++i_;
        open.pop_back();
        continue;
      }
      if (peek() != ',') return false;
      ++i_;
      skip_blank();
      if (!member(open)) return false;
    }
    skip_blank();
    return i_ == s_.size();
  }

 private:
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  void skip_blank() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  bool digits() {
    const std::size_t start = i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    return i_ > start;
  }
  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  bool number() {
    if (peek() == '-') ++i_;
    if (peek() == '0') {
      ++i_;
    } else if (!digits()) {
      return false;
    }
    if (peek() == '.') {
      ++i_;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      if (!digits()) return false;
    }
    return true;
  }
  bool string() {
    if (peek() != '"') return false;
    ++i_;
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      const char e = peek();
      ++i_;
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++i_) {
          if (!std::isxdigit(static_cast<unsigned char>(peek()))) return false;
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0') {
        return false;
      }
    }
    return false;
  }
  // One value; an object or array is opened and left for run() to go on with.
  bool value(std::vector<char>& open) {
    const char c = peek();
    if (c == '{' || c == '[') {
      ++i_;
      skip_blank();
      const char close = c == '{' ? '}' : ']';
      if (peek() == close) {
        ++i_;
        return true;
      }
      open.push_back(c);
      return member(open);
    }
    if (c == '"') return string();
    if (c == 't') return literal("true");
    if (c == 'f') return literal("false");
    if (c == 'n') return literal("null");
    return number();
  }
  // The next element of the innermost open container (after '[' / '{' or ',').
  bool member(std::vector<char>& open) {
    if (open.back() == '{') {
      if (!string()) return false;
      skip_blank();
      if (peek() != ':') return false;
      ++i_;
      skip_blank();
    }
    return value(open);
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

std::size_t json_padding() { return simdjson::SIMDJSON_PADDING; }

bool is_json_grammar(std::string_view text) {
  return simdjson::validate_utf8(text.data(), text.size()) && GrammarCheck(text).run();
}

Status check_json(std::string& text) {
  if (text.capacity() < text.size() + simdjson::SIMDJSON_PADDING)
    text.reserve(text.size() + simdjson::SIMDJSON_PADDING);
  // One parser per thread keeps its buffers between calls.
  thread_local simdjson::dom::parser parser;
  auto document = parser.parse(text.data(), text.size(), false);
  const auto error = document.error();
  // Very large documents would keep the parser's buffers large for the thread's life.
  if (text.size() > 16 * 1024 * 1024) parser = simdjson::dom::parser();
  if (error == simdjson::SUCCESS) return ok_status();
  const bool number_too_big = error == simdjson::NUMBER_ERROR || error == simdjson::NUMBER_OUT_OF_RANGE;
  if (number_too_big && is_json_grammar(text)) return ok_status();
  return fail(simdjson::error_message(error));
}

}  // namespace kestro::net
