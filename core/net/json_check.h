// Checks that a text is exactly one JSON value, without building a tree, so
// a panel's answer can be passed on as it came.
#pragma once

#include <string>

#include "core/common/result.h"

namespace kestro::net {

// `text` must have room for the parser's padding after its end; this
// function reserves it (which may move the text).
Status check_json(std::string& text);

// Bytes the parser may read past the end of the text.
std::size_t json_padding();

}  // namespace kestro::net
