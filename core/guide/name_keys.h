// The text measures every guide-matching rule uses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestro::guide {

// Lower case, with every character other than a-z and 0-9 removed.
std::string name_key(std::string_view text);

// A sound-alike code: vowels, f and v -> "f"; b, p -> "b"; c, k, q -> "k";
// d, t -> "d"; s, z -> "s"; other characters kept; runs of one character
// collapsed ("discovery" and "diskovery" -> "dfskfry").
std::string phonetic_code(std::string_view text);

// Levenshtein distance (unit costs) between two byte strings.
std::size_t edit_distance(std::string_view a, std::string_view b);

}  // namespace kestro::guide
