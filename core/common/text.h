// Small text helpers shared by the core's modules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestro {

// Every byte except A–Z a–z 0–9 - . _ ~ as %XX (upper-case hex).
std::string percent_encode(std::string_view text);

// An address as it is sent on the wire, the way browsers and curl send what
// a user or a playlist wrote: blanks at either end dropped, and after the
// host every space, `"`, `<`, `>`, backtick, `{`, `}`, `|`, `\`, `^` and
// non-ASCII byte percent-encoded ("/Sky News.png" -> "/Sky%20News.png").
// Existing escapes and every other character are kept, so an address that is
// already encoded comes back unchanged. Nothing when the address holds a
// control character (CR, LF, tab, NUL, DEL ...): such an address could
// smuggle a second header line into a request.
std::optional<std::string> encode_request_address(std::string_view address);

// ASCII letters to lower case; other bytes unchanged.
std::string ascii_lowercase(std::string_view text);

// Without leading and trailing spaces and tabs.
std::string_view trim_blanks(std::string_view text);

}  // namespace kestro
