// Keeps what a guide document says that the application needs: the declared
// channels and, per channel, the programmes that start inside the window.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/guide/xmltv_reader.h"

namespace kestro::guide {

struct GuideProgramme {
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  // Where the texts lie in their channel's text buffer.
  std::uint32_t title_at = 0;
  std::uint32_t title_size = 0;
  std::uint32_t description_at = 0;
  std::uint32_t description_size = 0;
};

// One channel's programmes, their texts kept end to end in one buffer (a
// guide keeps a million programmes: one allocation each would double the
// memory).
struct ChannelProgrammes {
  std::string texts;
  std::vector<GuideProgramme> list;

  void add(std::int64_t start_ms, std::int64_t end_ms, std::string_view title, std::string_view description);
  std::string_view title(const GuideProgramme& p) const {
    return std::string_view(texts).substr(p.title_at, p.title_size);
  }
  std::string_view description(const GuideProgramme& p) const {
    return std::string_view(texts).substr(p.description_at, p.description_size);
  }
};

// One guide document, read.
struct GuideDocument {
  // XMLTV channel id -> display name (the id itself when the guide gives none
  // or never declares the channel).
  std::unordered_map<std::string, std::string> channels;
  // XMLTV channel id -> programmes, by start time, of the channels kept.
  std::unordered_map<std::string, ChannelProgrammes> programmes;
  // Every channel with a programme in the window, kept or not, in the order
  // its first programme appeared.
  std::vector<std::string> order;
};

class GuideCollector : public XmltvSink {
 public:
  // Asked once per channel, at its first programme, with its id and display
  // name (the id when not declared before): false drops all its programmes.
  // Declarations come before programmes in XMLTV, so the name is known.
  using Wanted = std::function<bool(std::string_view id, std::string_view display_name)>;

  // Programmes starting after now + days are left out; earlier ones are kept.
  GuideCollector(std::int64_t now_ms, int days, Wanted wanted = {});

  void on_channel(const XmltvChannel& channel) override;
  void on_programme(const XmltvProgramme& programme) override;

  // Sorts each channel's programmes and ends those without a stop time where
  // the channel's next programme starts (the last such one ends as it starts).
  GuideDocument finish() &&;

  std::size_t programmes_kept() const { return kept_; }

 private:
  std::int64_t window_end_ms_;
  std::unordered_map<std::string, std::string> channels_;
  Wanted wanted_;
  std::unordered_map<std::string, ChannelProgrammes> programmes_;  // an end of kNoStop: none given
  std::unordered_map<std::string, bool> dropped_;                  // channels not wanted
  std::vector<std::string> order_;
  std::size_t kept_ = 0;
  std::string title_text_;  // decoded texts of the programme being kept
  std::string description_text_;
};

// Merges `later` over `into`: a channel of both keeps only later's programmes.
void merge_guide(GuideDocument& into, GuideDocument&& later);

}  // namespace kestro::guide
