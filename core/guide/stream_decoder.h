// The push stage in front of the guide reader: recognises gzip and xz by
// their first bytes (whatever the address or the headers say) and hands on
// the decompressed bytes as they come; anything else passes through.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestro::guide {

enum class Compression { Unknown, None, Gzip, Xz };

// From the first bytes of a body (at least 6 for a certain answer).
Compression detect_compression(std::string_view first_bytes);

class StreamDecoder {
 public:
  using Output = std::function<void(std::string_view bytes)>;

  explicit StreamDecoder(Output output);
  ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // False once the data turned out damaged (see error()); later calls do nothing.
  bool feed(std::string_view bytes);
  // The body has ended: false when compressed data was cut short.
  bool finish();

  Compression compression() const { return compression_; }
  const std::string& error() const { return error_; }

 private:
  class Inflater;
  class XzDecoder;

  bool start(std::string_view first_bytes);
  bool decode(std::string_view bytes);

  Output output_;
  Compression compression_ = Compression::Unknown;
  std::string head_;  // the first bytes, until the kind is known
  std::unique_ptr<Inflater> gzip_;
  std::unique_ptr<XzDecoder> xz_;
  std::string error_;
};

}  // namespace kestro::guide
