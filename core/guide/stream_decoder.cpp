/*
 * Takes a body piece by piece and pushes the plain bytes to the output callback. feed() collects
 * bytes in head_ until detect_compression can name the kind, then start() creates the matching
 * decoder and decode() sends it those first bytes and each later piece. finish() must follow the
 * last piece, since only then can a cut-off body be told from one still arriving. The first error
 * is kept in error_ and stops further work, though output already handed on is not taken back.
 */
#include "core/guide/stream_decoder.h"

#include <lzma.h>
#include <zlib.h>

#include <array>

namespace kestro::guide {

namespace {

constexpr std::size_t kBlock = std::size_t{256} * 1024;
constexpr std::string_view kGzipMagic("\x1f\x8b", 2);
// The literal is split because "\xfd7" would be read as one hex escape; the explicit length keeps
// the trailing NUL.
constexpr std::string_view kXzMagic(
    "\xfd"
    "7zXZ\x00",
    6);

}  // namespace

Compression detect_compression(std::string_view first_bytes) {
  if (first_bytes.starts_with(kGzipMagic)) return Compression::Gzip;
  if (first_bytes.starts_with(kXzMagic)) return Compression::Xz;
  // From six bytes on both magic numbers are ruled out. Below that, "<t" is None at once, while an
  // empty body or a lone 0x1f stays Unknown.
  if (first_bytes.size() >= kXzMagic.size()) return Compression::None;
  // Too short to tell: a prefix of a magic number may still become one.
  if (kGzipMagic.starts_with(first_bytes) || kXzMagic.starts_with(first_bytes)) return Compression::Unknown;
  return Compression::None;
}

// A gzip stream of one or more members (as `cat a.gz b.gz` makes); zero
// bytes after the last member are padding.
class StreamDecoder::Inflater {
 public:
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
  Inflater() { ready_ = inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Empty text when fine, else what went wrong.
  std::string feed(std::string_view in, const Output& output) {
    if (!ready_) return "the decompressor could not start";
    if (padding_) return in.find_first_not_of('\0') == std::string_view::npos ? "" : "data after the end of the guide";
    stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream_.avail_in = static_cast<uInt>(in.size());
    while (stream_.avail_in > 0) {
      stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
      stream_.avail_out = static_cast<uInt>(out_.size());
      const int rc = inflate(&stream_, Z_NO_FLUSH);
      const std::size_t produced = out_.size() - stream_.avail_out;
      if (produced > 0) output(std::string_view(out_.data(), produced));
      // A member may end exactly where a piece does. inflate then reports the end again on the
      // next piece without consuming anything, so that piece is judged here as padding or a new
      // member.
      if (rc == Z_STREAM_END) {
        ended_ = true;
        const std::string_view rest(reinterpret_cast<const char*>(stream_.next_in), stream_.avail_in);
        if (rest.empty()) return "";
        if (rest.front() == '\0') {
          padding_ = true;
          return rest.find_first_not_of('\0') == std::string_view::npos ? "" : "data after the end of the guide";
        }
        if (inflateReset(&stream_) != Z_OK) return "the decompressor failed";
        // Cleared again so that a following member which is cut off counts as incomplete.
        ended_ = false;
        continue;
      }
      // Z_BUF_ERROR means no progress was possible, not that the data is damaged.
      if (rc == Z_BUF_ERROR && produced == 0) return "";  // needs more input
      if (rc != Z_OK) return "damaged gzip data";
    }
    return "";
  }

  bool complete() const { return ended_ || padding_; }

 private:
  z_stream stream_{};
  bool ready_ = false;
  bool ended_ = false;
  bool padding_ = false;
  std::array<char, kBlock> out_{};
};

class StreamDecoder::XzDecoder {
 public:
  // With LZMA_CONCATENATED another stream may always follow, so the end is reported only under
  // LZMA_FINISH. That is why finish() has to make one more run().
  XzDecoder() { ready_ = lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED) == LZMA_OK; }
  ~XzDecoder() { lzma_end(&stream_); }
  XzDecoder(const XzDecoder&) = delete;
  XzDecoder& operator=(const XzDecoder&) = delete;

  std::string run(std::string_view in, lzma_action action, const Output& output) {
    if (!ready_) return "the decompressor could not start";
    stream_.next_in = reinterpret_cast<const std::uint8_t*>(in.data());
    stream_.avail_in = in.size();
    for (;;) {
      stream_.next_out = reinterpret_cast<std::uint8_t*>(out_.data());
      stream_.avail_out = out_.size();
      const lzma_ret rc = lzma_code(&stream_, action);
      const std::size_t produced = out_.size() - stream_.avail_out;
      if (produced > 0) output(std::string_view(out_.data(), produced));
      if (rc == LZMA_STREAM_END) {
        ended_ = true;
        return "";
      }
      // No more input can come under LZMA_FINISH, so being stuck means the end is missing.
      if (rc == LZMA_BUF_ERROR && action == LZMA_FINISH) return "the guide was cut short";
      if (rc != LZMA_OK && rc != LZMA_BUF_ERROR) return "damaged xz data";
      // A full output block may mean more is waiting, so the loop goes on until there is room left
      // over.
      if (action == LZMA_RUN && stream_.avail_in == 0 && stream_.avail_out > 0) return "";
    }
  }

  bool complete() const { return ended_; }

 private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
  bool ready_ = false;
  bool ended_ = false;
  std::array<char, kBlock> out_{};
};

StreamDecoder::StreamDecoder(Output output) : output_(std::move(output)) {}
// Defined here because the unique_ptr members need the complete decoder types to delete them.
StreamDecoder::~StreamDecoder() = default;

bool StreamDecoder::feed(std::string_view bytes) {
  if (!error_.empty()) return false;
  if (compression_ == Compression::Unknown) {
    head_.append(bytes);
    compression_ = detect_compression(head_);
    // Nothing has been output yet; the bytes wait in head_, at most five of them.
    if (compression_ == Compression::Unknown) return true;
    const std::string first = std::move(head_);
    head_.clear();
    return start(first);
  }
  return decode(bytes);
}

bool StreamDecoder::start(std::string_view first_bytes) {
  if (compression_ == Compression::Gzip) gzip_ = std::make_unique<Inflater>();
  if (compression_ == Compression::Xz) xz_ = std::make_unique<XzDecoder>();
  return decode(first_bytes);
}

bool StreamDecoder::decode(std::string_view bytes) {
  switch (compression_) {
    case Compression::Gzip:
      error_ = gzip_->feed(bytes, output_);
      break;
    case Compression::Xz:
      error_ = xz_->run(bytes, LZMA_RUN, output_);
      break;
    default:
      if (!bytes.empty()) output_(bytes);
      break;
  }
  return error_.empty();
}

bool StreamDecoder::finish() {
  if (!error_.empty()) return false;
  // Covers an empty body too, which produces no output and counts as success.
  if (compression_ == Compression::Unknown) {
    compression_ = Compression::None;  // a body shorter than any magic number
    if (!head_.empty()) output_(head_);
    return true;
  }
  // The complete() test keeps a second finish() from running the ended stream again.
  if (compression_ == Compression::Xz && !xz_->complete()) error_ = xz_->run({}, LZMA_FINISH, output_);
  if (compression_ == Compression::Gzip && !gzip_->complete()) error_ = "the guide was cut short";
  return error_.empty();
}

}  // namespace kestro::guide
