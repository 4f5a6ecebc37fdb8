// Any bytes, fed in pieces of any size, read without a crash into the same
// channels and programmes as fed whole, and the records made of them are
// valid JSON.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/guide/guide_collector.h"
#include "core/guide/programme_records.h"
#include "core/guide/xmltv_reader.h"

namespace {

// Turns each callback into one tagged line, so two readings compare as plain vectors, order
// included.
struct Recorder : kestro::guide::XmltvSink {
  std::vector<std::string> seen;
  void on_channel(const kestro::guide::XmltvChannel& c) override {
    seen.push_back("c|" + std::string(c.id) + "|" + std::string(c.display_name));
  }
  void on_programme(const kestro::guide::XmltvProgramme& p) override {
    // A missing stop is written as -1 and so still takes part in the comparison.
    seen.push_back("p|" + std::string(p.channel) + "|" + std::to_string(p.start_ms) + "|" +
                   std::to_string(p.stop_ms.value_or(-1)) + "|" + std::string(p.title) + "|" +
                   std::string(p.description));
  }
};

// `piece` must be at least 1, or the loop would never advance. An empty text feeds nothing and
// goes straight to finish().
std::vector<std::string> read(std::string_view text, std::size_t piece) {
  Recorder recorder;
  kestro::guide::XmltvReader reader(recorder, 0);
  for (std::size_t i = 0; i < text.size(); i += piece) reader.feed(text.substr(i, piece));
  reader.finish();
  return recorder.seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks a piece of 1 to 64 bytes: 0 gives 1, 63 gives 64, 64 gives 1 again.
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The added 1 keeps the piece above zero for an empty text and still hands over a longer one in
  // a single feed.
  if (read(text, piece) != read(text, text.size() + 1)) std::abort();

  kestro::guide::GuideCollector collector(0, 3);
  kestro::guide::XmltvReader reader(collector, 0);
  reader.feed(text);
  reader.finish();
  const kestro::guide::GuideDocument guide = std::move(collector).finish();
  for (const auto& [id, programmes] : guide.programmes) {
    if (!nlohmann::json::accept(kestro::guide::programme_records_json(id, programmes, 0))) std::abort();
  }
  return 0;
}
