/*
 * Pushes one guide's bytes from the source through the decoder into the XMLTV reader, piece by
 * piece, counting received bytes for progress and decoded bytes for the size check. The reader's
 * finish call comes last, and only for a body that passed the checks.
 */
#include "core/guide/guide_stream.h"

#include "core/guide/stream_decoder.h"

namespace kestro::guide {

GuideStreamResult stream_guide(const std::string& address, GuideSource& source, XmltvSink& sink, std::int64_t now_ms,
                               const std::function<bool()>& cancelled,
                               const std::function<void(std::uint64_t)>& received) {
  XmltvReader reader(sink, now_ms);
  std::uint64_t decoded = 0;
  StreamDecoder decoder([&](std::string_view bytes) {
    decoded += bytes.size();
    reader.feed(bytes);
  });
  bool stopped = false;
  std::uint64_t arrived = 0;
  const Status fetched = source.fetch(address, [&](std::string_view piece) {
    if (cancelled()) {
      stopped = true;
      return false;
    }
    const bool go_on = decoder.feed(piece);
    arrived += piece.size();
    if (received) received(arrived);
    return go_on;
  });
  // Checked before the fetch status, so a stop is told as Cancelled whatever status the fetch
  // gives back.
  if (stopped) return {StreamEnd::Cancelled, {}};
  if (!fetched) return {StreamEnd::Failed, fetched.error()};
  if (!decoder.finish()) return {StreamEnd::Failed, "The guide could not be read: " + decoder.error()};
  // Exactly 100 decoded bytes still fail; 101 pass.
  if (decoded <= kShortestGuide) return {StreamEnd::Failed, std::string(kEmptyGuide)};
  reader.finish();
  return {};
}

}  // namespace kestro::guide
