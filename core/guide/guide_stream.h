// One guide address read as its bytes arrive: the body goes through the
// decompressor into the XMLTV reader, which hands channels and programmes to
// a sink. Nothing holds the document.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/result.h"
#include "core/guide/xmltv_reader.h"

namespace kestro::guide {

// Where guide documents come from.
class GuideSource {
 public:
  virtual ~GuideSource() = default;
  // Streams the body of `address` to `piece` (which returns false to stop);
  // an error text when the transfer fails.
  virtual Status fetch(const std::string& address, const std::function<bool(std::string_view)>& piece) = 0;
  // Waits between two attempts at one address.
  virtual void pause(std::chrono::milliseconds duration) = 0;
  // The size the server announced for the body being fetched (before any
  // decompression), once its head has arrived; nothing when it gave none.
  virtual std::optional<std::uint64_t> announced_size() const { return std::nullopt; }
};

// A body of this many bytes or fewer (decompressed) is no guide.
inline constexpr std::uint64_t kShortestGuide = 100;
inline constexpr std::string_view kEmptyGuide = "The guide is empty";
inline constexpr std::string_view kNoProgrammes = "The guide has no programmes for the coming days";

enum class StreamEnd { Read, Failed, Cancelled };

struct GuideStreamResult {
  StreamEnd end = StreamEnd::Read;
  std::string error;  // when Failed: what the user reads
};

// Reads `address` into `sink`; `cancelled` is asked at every piece, and
// `received` (when given) told the bytes received so far after each.
GuideStreamResult stream_guide(const std::string& address, GuideSource& source, XmltvSink& sink, std::int64_t now_ms,
                               const std::function<bool()>& cancelled,
                               const std::function<void(std::uint64_t)>& received = {});

}  // namespace kestro::guide
