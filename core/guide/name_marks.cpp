/*
 * Reads the telling parts out of a channel name and checks whether two names contradict each
 * other. name_marks lowers the name, cuts a country prefix, splits the rest into words and turns
 * them into marks, whose first character gives the kind: "n" a number, "+" a time shift, "w" a
 * short word. marks_agree then looks for each name's marks in the other, using the name key as a
 * second place to find short words.
 */
#include "core/guide/name_marks.h"

#include <algorithm>
#include <array>

#include "core/guide/name_keys.h"

namespace kestro::guide {

namespace {

// A word's position is its value, so the order must hold: "seven" at index 7 gives the mark "n7".
constexpr std::array<std::string_view, 21> kNumberWords = {
    "zero",     "one",     "two",     "three",     "four",     "five",     "six",
    "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",   "thirteen",
    "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};

// Words that never tell two channels apart: quality, country and "tv".
constexpr std::string_view kIgnorable[] = {
    "hd", "fhd", "uhd", "sd", "4k", "8k",  "hevc", "h264", "h265", "fullhd", "hq", "720p", "1080p", "2160p", "tv", "uk",
    "us", "usa", "ca",  "au", "eu", "int", "de",   "fr",   "es",   "it",     "nl", "pl",   "pt",    "ie",    "nz"};

// Quality marks run into a word's end ("bbconehd", "sky4k"), longest first.
constexpr std::string_view kQualityEnds[] = {"fullhd", "hevc", "h264", "h265", "1080p", "2160p",
                                             "720p",   "uhd",  "fhd",  "4k",   "8k",    "hd"};

bool is_letter(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_word_char(char c) { return is_letter(c) || is_digit(c); }

bool all_digits(std::string_view word) { return !word.empty() && std::ranges::all_of(word, is_digit); }
bool all_letters(std::string_view word) { return !word.empty() && std::ranges::all_of(word, is_letter); }

// Leading zeros go, so "01" and "1" make the same mark, and "000" becomes "0". The digits stay
// text, so a long run cannot overflow.
std::string number(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

// A leading "UK:", "UK |", "|UK|" or "USA|".
std::string_view without_country_prefix(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && text[i] == '|') ++i;
  std::size_t end = i;
  while (end < text.size() && is_letter(text[end])) ++end;
  // Two or three letters count as a prefix whatever they spell, so the text before the ":" in
  // "bbc: one" is cut as well. The text must already be lower case, because is_letter knows only
  // a-z.
  if (end - i < 2 || end - i > 3) return text;
  while (end < text.size() && text[end] == ' ') ++end;
  if (end < text.size() && (text[end] == ':' || text[end] == '|')) return text.substr(end + 1);
  return text;
}

std::string_view without_quality_end(std::string_view word) {
  for (std::string_view end : kQualityEnds) {
    // The word must be longer than the ending, so a bare "hd" stays whole. The first ending that
    // fits is the only one cut, hence "fullhd" and "uhd" must stand before "hd".
    if (word.size() > end.size() && word.ends_with(end)) return word.substr(0, word.size() - end.size());
  }
  return word;
}

int number_word(std::string_view word) {
  for (std::size_t i = 0; i < kNumberWords.size(); ++i) {
    if (word == kNumberWords[i]) return static_cast<int>(i);
  }
  return -1;
}

// The number a run-together word ends with ("networkone" -> 1), or -1. At
// least three letters must come before it ("stone" is no number).
int number_word_end(std::string_view word) {
  int found = -1;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < kNumberWords.size(); ++i) {
    const std::string_view w = kNumberWords[i];
    // The + 3 asks for three letters in front: "networkone" has seven, "stone" only two.
    if (word.size() >= w.size() + 3 && w.size() > longest && word.ends_with(w)) {
      found = static_cast<int>(i);
      longest = w.size();
    }
  }
  return found;
}

bool ignorable(std::string_view word) { return std::ranges::find(kIgnorable, word) != std::end(kIgnorable); }

void add(std::vector<std::string>& marks, std::string mark) {
  if (std::ranges::find(marks, mark) == marks.end()) marks.push_back(std::move(mark));
}

// The numbers of a word mixing letters and digits ("bbc1", "5usa", "itvplus1").
void read_mixed(std::string_view word, NameMarks& marks) {
  // Cut first, or the 4 of "sky4k" would be read as a channel number.
  word = without_quality_end(word);
  for (std::size_t i = 0; i < word.size();) {
    std::size_t end = i;
    if (!is_digit(word[i])) {
      while (end < word.size() && !is_digit(word[end])) ++end;
      i = end;
      continue;
    }
    while (end < word.size() && is_digit(word[end])) ++end;
    // Looks only at what precedes this run of digits: "itvplus1" gives "+1", "bbc1" gives "n1" and
    // "5usa" gives "n5".
    const bool shifted = word.substr(0, i).ends_with("plus");
    add(marks.marks, (shifted ? "+" : "n") + number(word.substr(i, end - i)));
    i = end;
  }
}

bool found_in(const std::string& mark, const NameMarks& other) {
  if (std::ranges::find(other.marks, mark) != other.marks.end()) return true;
  // Only short words may hide in the other name's key; numbers and shifts need an equal mark. The
  // "jr" of "Nick Jr" is found in "nickjruk", the key of "nickjr.uk".
  return mark[0] == 'w' && other.key.find(std::string_view(mark).substr(1)) != std::string::npos;
}

}  // namespace

NameMarks name_marks(std::string_view name) {
  NameMarks marks;
  // Taken from the whole name, country prefix included.
  marks.key = name_key(name);
  // The word views below point into this copy, so it must live and stay unchanged until the loop
  // over them ends.
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const std::string_view text = without_country_prefix(lower);
  std::vector<std::pair<std::string_view, bool>> words;  // each word, and whether "+" comes right before it
  for (std::size_t i = 0; i < text.size();) {
    if (!is_word_char(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && is_word_char(text[end])) ++end;
    words.emplace_back(text.substr(i, end - i), i > 0 && text[i - 1] == '+');
    i = end;
  }
  for (std::size_t w = 0; w < words.size(); ++w) {
    const auto [word, after_plus] = words[w];
    if (ignorable(word)) continue;
    // The order of these tests matters: quality and country words drop out first, and shifts are
    // taken before plain numbers. Here ++w also consumes the digits, otherwise "plus 1" would
    // leave both "+1" and "n1".
    if (word == "plus" && w + 1 < words.size() && all_digits(words[w + 1].first)) {
      add(marks.marks, "+" + number(words[++w].first));
    } else if (after_plus && all_digits(word)) {
      add(marks.marks, "+" + number(word));
    } else if (const int n = number_word(word); n >= 0) {
      add(marks.marks, "n" + std::to_string(n));
    } else if (all_letters(word)) {
      // A longer word leaves a mark only if it ends in a number word: "bbconehd" loses "hd" and
      // gives "n1", "discovery" gives nothing.
      if (word.size() <= 2) {
        add(marks.marks, "w" + std::string(word));
      } else if (const int end = number_word_end(without_quality_end(word)); end >= 0) {
        add(marks.marks, "n" + std::to_string(end));
      }
    } else {
      // Plain digits come here too, so "4" and "four" both end as "n4".
      read_mixed(word, marks);
    }
  }
  return marks;
}

// Both directions are needed: "BBC" has no marks to miss in "BBC One", but "n1" is missing from
// "BBC". Two names without marks always agree, so a true result alone does not mean that the names
// match.
bool marks_agree(const NameMarks& a, const NameMarks& b) {
  return std::ranges::all_of(a.marks, [&](const std::string& m) { return found_in(m, b); }) &&
         std::ranges::all_of(b.marks, [&](const std::string& m) { return found_in(m, a); });
}

}  // namespace kestro::guide
