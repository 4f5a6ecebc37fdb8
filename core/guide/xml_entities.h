// The character references of XML text: the five named entities and numeric
// references (decimal and hexadecimal). Guide texts are decoded once, as they
// are read, so every reader of the guide gets plain text.
#pragma once

#include <string>
#include <string_view>

namespace kestro::guide {

// `text` with its references decoded; a reference that is not one of these
// (or names no character) stays as written. Returns `text` itself when it
// holds no "&", else a view of `buffer`, which it fills.
std::string_view decode_entities(std::string_view text, std::string& buffer);

}  // namespace kestro::guide
