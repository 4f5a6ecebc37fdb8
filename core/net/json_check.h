// Checks that a text is exactly one JSON value, without building a tree, so
// a panel's answer can be passed on as it came.
#pragma once

#include <string>
#include <string_view>

#include "core/common/result.h"

namespace kestro::net {

// `text` must have room for the parser's padding after its end; this
// function reserves it (which may move the text).
Status check_json(std::string& text);

// True when `text` is one JSON value by the grammar alone (numbers of any
// size), in valid UTF-8.
bool is_json_grammar(std::string_view text);

// Bytes the parser may read past the end of the text.
std::size_t json_padding();

}  // namespace kestro::net
