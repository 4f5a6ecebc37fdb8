/*
 * Streams a response body to disk through callbacks. The head callback opens the file only for a
 * 2xx answer, the chunk callback writes and reports progress, and either one stores its reason
 * before stopping the transfer. Once the stream returns, that reason is checked first, then the
 * client's own error, and last the outcome of flushing and closing.
 */
#include "core/net/file_download.h"

#include <fcntl.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/net/status_reason.h"

namespace kestro::net {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressEvery = std::chrono::milliseconds(500);

std::string errno_text() { return std::strerror(errno); }

// Flushes and closes; the reason of the first failure.
Status finish_file(OwnedFile file) {
  if (!file) return ok_status();
  // fclose gives up the stream even when it fails, so ownership is let go first to avoid a second
  // close.
  std::FILE* raw = file.release();
  const bool flushed = std::fflush(raw) == 0;
  // fclose may change errno, so the flush's reason is saved before it.
  const int flush_errno = errno;
  const bool closed = std::fclose(raw) == 0;
  if (!flushed) return fail(std::strerror(flush_errno));
  if (!closed) return fail(errno_text());
  return ok_status();
}

}  // namespace

Result<OwnedFile> create_unique_file(std::string& pattern, int suffix_length) {
  OwnedFd fd(mkostemps(pattern.data(), suffix_length, O_CLOEXEC));
  if (!fd) return fail(std::strerror(errno));
  // fdopen takes over the descriptor only when it succeeds, so fd keeps owning it until then.
  OwnedFile file(fdopen(fd.get(), "wb"));
  if (!file) return fail(std::strerror(errno));
  (void)fd.release();  // the stream closes it now
  return file;
}

Result<std::uint64_t> download_to_file(const FileDownload& download) {
  auto client = HttpClient::create(download.profile);
  if (!client) return fail("Client build error: " + client.error());

  std::vector<char> buffer(download.write_buffer);  // outlives the file that writes through it
  OwnedFile file;
  std::optional<std::string> failure;  // set inside the callbacks
  std::optional<std::int64_t> announced;
  bool head_seen = false;
  std::uint64_t received = 0;
  auto last_report = Clock::now();
  StreamCallbacks callbacks{
      [&](const ResponseHead& head) {
        head_seen = true;
        if (head.status < 200 || head.status > 299) {
          failure = download.http_failure + status_text(head.status);
          return false;
        }
        announced = head.content_length;
        auto opened = download.open();
        if (!opened) {
          failure = "Failed to create file: " + opened.error();
          return false;
        }
        file = std::move(opened.value());
        // setvbuf has to come before the first write to the stream.
        std::setvbuf(file.get(), buffer.data(), _IOFBF, buffer.size());
        // Restarting the clock here keeps the wait for the answer out of the first progress
        // interval.
        last_report = Clock::now();
        return true;
      },
      [&](std::string_view chunk) {
        if (std::fwrite(chunk.data(), 1, chunk.size(), file.get()) != chunk.size()) {
          failure = "Write error: " + errno_text();
          return false;
        }
        received += chunk.size();
        if (Clock::now() - last_report > kProgressEvery && download.progress(received, announced)) {
          last_report = Clock::now();
        }
        return true;
      }};
  auto head = client.value()->stream(Request{download.url, {}, false, std::nullopt}, callbacks);
  // A callback that stops the transfer also makes head an error, so its more exact reason must be
  // looked at first.
  if (failure) return fail(*failure);
  if (!head) return fail((head_seen ? "Stream error: " : "Request failed: ") + head.error());
  // Bytes may still sit in the buffer, so a full disk can show up only here; the count is returned
  // only after a good flush and close.
  if (auto finished = finish_file(std::move(file)); !finished) return fail(download.finish_failure + finished.error());
  return received;
}

}  // namespace kestro::net
