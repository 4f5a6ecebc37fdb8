/*
 * Thins the listings to one for each distinct key of start time and title. A first pass sorts item
 * positions into groups, in order of first appearance; a second picks one member of each group by
 * language and moves it into a new array, which then replaces the old one.
 */
#include "core/net/epg_regroup.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace kestro::net {
namespace {

using nlohmann::json;

// A missing field and one that is not a string both give an empty text.
std::string text_field(const json& listing, const char* key) {
  if (!listing.is_object()) return {};
  auto it = listing.find(key);
  return it != listing.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool is_english(const json& listing) {
  if (!listing.is_object()) return false;
  auto it = listing.find("lang");
  if (it == listing.end() || !it->is_string()) return false;
  std::string lang = it->get<std::string>();
  for (auto& c : lang) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lang == "en" || lang == "eng";
}

bool has_no_language(const json& listing) {
  if (!listing.is_object()) return false;
  auto it = listing.find("lang");
  return it == listing.end() || (it->is_string() && it->get_ref<const std::string&>().empty());
}

}  // namespace

void regroup_short_epg(json& answer) {
  if (!answer.is_object()) return;
  auto listings = answer.find("epg_listings");
  if (listings == answer.end() || !listings->is_array()) return;

  struct Group {
    std::vector<std::size_t> members;
  };
  std::vector<Group> groups;
  std::unordered_map<std::string, std::size_t> index;
  auto& items = *listings;
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::string key = text_field(items[i], "start_timestamp") + "-" + text_field(items[i], "title");
    // groups.size() is the position a new group will get; for a known key try_emplace keeps the
    // stored position.
    auto [it, added] = index.try_emplace(std::move(key), groups.size());
    if (added) groups.emplace_back();
    groups[it->second].members.push_back(i);
  }

  json chosen = json::array();
  for (const auto& group : groups) {
    // The first member stands unless an English one, or failing that one without a language, is
    // found: of "fr", "" and "en" the third is kept.
    std::size_t pick = group.members.front();
    bool found = false;
    for (std::size_t i : group.members) {
      if (is_english(items[i])) {
        pick = i;
        found = true;
        break;
      }
    }
    if (!found) {
      for (std::size_t i : group.members) {
        if (has_no_language(items[i])) {
          pick = i;
          break;
        }
      }
    }
    // Each position sits in exactly one group, so a moved-from item is not read again.
    chosen.push_back(std::move(items[pick]));
  }
  *listings = std::move(chosen);
}

}  // namespace kestro::net
