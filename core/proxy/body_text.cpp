/*
 * Decodes a fetched body in order of evidence: a byte-order mark first, then the charset parameter
 * that charset_of extracts from the Content-Type, then UTF-8. Marked UTF-16 and named charsets go
 * through convert, a loop around iconv. If convert gives nullopt, control falls through to the
 * next choice, so decode_body_text returns some text for any input and reports no failure.
 */
#include "core/proxy/body_text.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

#include "core/common/text.h"
#include "core/common/utf8.h"

namespace kestro::proxy {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Web browsers read these labels as windows-1252, a superset of Latin-1.
std::string iconv_name(const std::string& label) {
  // The two differ in 0x80 to 0x9F: byte 0x80 is the euro sign in windows-1252 but a control
  // character in Latin-1.
  if (label == "iso-8859-1" || label == "latin1" || label == "l1" || label == "us-ascii" || label == "ascii" ||
      label == "iso_8859-1" || label == "cp1252") {
    return "WINDOWS-1252";
  }
  return label;
}

// Converts with iconv; an undecodable byte becomes U+FFFD and decoding goes
// on after it. nullopt when iconv does not know the charset.
std::optional<std::string> convert(std::string_view body, const std::string& from) {
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::vector<char> buffer(64 * 1024);
  char* in = const_cast<char*>(body.data());
  std::size_t in_left = body.size();
  while (in_left > 0) {
    char* dst = buffer.data();
    std::size_t dst_left = buffer.size();
    const std::size_t done = iconv(cd, &in, &in_left, &dst, &dst_left);
    // Appended before the result is examined, because iconv may have written good characters
    // before it stopped at a full buffer or a bad byte.
    out.append(buffer.data(), buffer.size() - dst_left);
    if (done != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL (truncated at the end): replace one byte, go on.
    out.append(kReplacement);
    ++in;
    --in_left;
    // Returns the converter to its initial shift state, so that a stateful charset does not carry
    // a half-read sequence past the replaced byte.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::optional<std::string> charset_of(std::string_view content_type) {
  std::string_view rest = content_type;
  while (true) {
    // The part before the first semicolon is the media type and is skipped. The first charset
    // parameter wins: `text/html; Charset="UTF-8"` gives "utf-8".
    const auto semi = rest.find(';');
    if (semi == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(semi + 1);
    std::string_view param = trim_blanks(rest.substr(0, rest.find(';')));
    const auto eq = param.find('=');
    if (eq == std::string_view::npos) continue;
    if (ascii_lowercase(trim_blanks(param.substr(0, eq))) != "charset") continue;
    std::string_view value = trim_blanks(param.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    return ascii_lowercase(value);
  }
}

std::string decode_body_text(std::string_view body, std::optional<std::string_view> content_type) {
  if (body.starts_with("\xEF\xBB\xBF")) return utf8_lossy(body.substr(3));
  if (body.starts_with("\xFF\xFE")) {
    if (auto text = convert(body.substr(2), "UTF-16LE")) return *text;
  }
  if (body.starts_with("\xFE\xFF")) {
    if (auto text = convert(body.substr(2), "UTF-16BE")) return *text;
  }
  std::optional<std::string> charset = content_type ? charset_of(*content_type) : std::nullopt;
  // The label comes from the server and goes to iconv_open, where a slash would introduce options
  // such as //IGNORE. Labels with other characters than these fall back to UTF-8.
  const auto plain_label = [](const std::string& label) {
    for (char c : label) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
      if (!ok) return false;
    }
    return !label.empty();
  };
  if (charset && plain_label(*charset) && *charset != "utf-8" && *charset != "utf8") {
    if (auto text = convert(body, iconv_name(*charset))) return *text;
  }
  return utf8_lossy(body);
}

}  // namespace kestro::proxy
