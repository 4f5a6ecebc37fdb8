#include "core/net/update_download.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/common/event_names.h"
#include "core/net/http_client.h"
#include "core/net/status_reason.h"

namespace kestro::net {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressEvery = std::chrono::milliseconds(500);
constexpr std::size_t kWriteBuffer = 2 * 1024 * 1024;

}  // namespace

std::optional<int> download_percent(std::uint64_t received, std::optional<std::int64_t> announced) {
  if (!announced || *announced <= 0) return std::nullopt;
  const auto total = static_cast<std::uint64_t>(*announced);
  // A decoded body can outgrow the announced (encoded) length.
  if (received >= total) return 100;
  return static_cast<int>((static_cast<unsigned __int128>(received) * 100) / total);
}

Outcome download_update(const std::string& url, const std::string& file_path, EventSink& events) {
  auto client = HttpClient::create(Profile::Update);
  if (!client) return fail("Client build error: " + client.error());

  std::FILE* file = nullptr;
  std::vector<char> buffer(kWriteBuffer);
  std::optional<std::string> failure;
  std::optional<std::int64_t> announced;
  bool head_seen = false;
  std::uint64_t received = 0;
  auto last_report = Clock::now();
  StreamCallbacks callbacks{[&](const ResponseHead& head) {
                              head_seen = true;
                              if (head.status < 200 || head.status > 299) {
                                failure = "HTTP " + status_text(head.status);
                                return false;
                              }
                              announced = head.content_length;
                              file = std::fopen(file_path.c_str(), "wb");
                              if (file == nullptr) {
                                failure = "Failed to create file: " + std::string(std::strerror(errno));
                                return false;
                              }
                              std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
                              last_report = Clock::now();
                              return true;
                            },
                            [&](std::string_view chunk) {
                              if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
                                failure = "Write error: " + std::string(std::strerror(errno));
                                return false;
                              }
                              received += chunk.size();
                              if (Clock::now() - last_report > kProgressEvery) {
                                if (auto percent = download_percent(received, announced)) {
                                  events.emit(event_names::kDownloadProgress, *percent);
                                  last_report = Clock::now();
                                }
                              }
                              return true;
                            }};
  auto head = client.value()->stream(Request{url, {}, false, std::nullopt}, callbacks);
  // A failed download leaves its partial file; the next one replaces it.
  auto close_file = [&]() -> bool {
    if (file == nullptr) return true;
    const bool flushed = std::fflush(file) == 0;
    const int flush_errno = errno;
    std::fclose(file);
    file = nullptr;
    errno = flush_errno;
    return flushed;
  };
  if (failure) {
    close_file();
    return fail(*failure);
  }
  if (!head) {
    close_file();
    return fail((head_seen ? "Stream error: " : "Request failed: ") + head.error());
  }
  if (!close_file()) return fail("Flush error: " + std::string(std::strerror(errno)));
  events.emit(event_names::kDownloadProgress, 100);
  return Reply{nlohmann::json(file_path)};
}

}  // namespace kestro::net
