/*
 * Reduces names to comparable forms and counts the edits between two strings. It works byte by
 * byte on ASCII, without a locale: name_key drops the bytes of an accented letter, while
 * phonetic_code keeps them.
 */
#include "core/guide/name_keys.h"

#include <algorithm>
#include <vector>

namespace kestro::guide {

std::string name_key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') {
      key.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      key.push_back(c);
    }
  }
  return key;
}

namespace {

char sound_class(char c) {
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  constexpr std::string_view kClasses[][2] = {{"aeioufv", "f"}, {"bp", "b"}, {"ckq", "k"}, {"dt", "d"}, {"sz", "s"}};
  for (const auto& [members, code] : kClasses) {
    if (members.find(c) != std::string_view::npos) return code[0];
  }
  return c;
}

}  // namespace

std::string phonetic_code(std::string_view text) {
  std::string code;
  code.reserve(text.size());
  for (char c : text) {
    c = sound_class(c);
    // Compared after the mapping, so different letters of one class collapse too: the "ove" of
    // "discovery" gives one "f".
    if (code.empty() || code.back() != c) code.push_back(c);
  }
  return code;
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
  // The distance is the same both ways, so the single row can span the shorter string.
  if (a.size() < b.size()) std::swap(a, b);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // diagonal keeps the previous row's value at j - 1, which row[j - 1] has already
      // overwritten. "bbc1" to "bbc2" costs 1.
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace kestro::guide
