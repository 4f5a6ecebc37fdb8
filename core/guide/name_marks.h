// The marks in a channel's name that tell channels of one network apart:
// numbers ("One", "2", "Channel 4"), time shifts ("+1", "plus1") and short
// words ("Nick Jr", "CBS LA"). Loose name rules may pair two names only when
// their marks agree; quality marks (HD, FHD, 4K ...), country prefixes
// ("UK:", "UK |") and letter case never count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestro::guide {

struct NameMarks {
  // "n3" (also read off the end of a run-together word: "networkone"), "+1",
  // "wjr": each must be found in the other name.
  std::vector<std::string> marks;
  std::string key;  // the name key, where a short word of the other name may hide ("nickjr.uk")
};

NameMarks name_marks(std::string_view name);

// Whether two names may stand for one channel as far as their marks tell.
bool marks_agree(const NameMarks& a, const NameMarks& b);

}  // namespace kestro::guide
