#include "core/net/update_download.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/common/event_names.h"
#include "core/net/file_download.h"
#include "core/net/update_signature.h"

namespace kestro::net {

std::optional<int> download_percent(std::uint64_t received, std::optional<std::int64_t> announced) {
  if (!announced || *announced <= 0) return std::nullopt;
  const auto total = static_cast<std::uint64_t>(*announced);
  // A decoded body can outgrow the announced (encoded) length.
  if (received >= total) return 100;
  return static_cast<int>((static_cast<unsigned __int128>(received) * 100) / total);
}

Outcome download_update_file(const std::string& url, const std::string& file_path, EventSink& events) {
  FileDownload download;
  download.url = url;
  download.profile = Profile::Update;
  download.http_failure = "HTTP ";
  download.finish_failure = "Flush error: ";
  download.write_buffer = std::size_t{2} * 1024 * 1024;
  download.open = [&]() -> Result<OwnedFile> {
    OwnedFile file(std::fopen(file_path.c_str(), "wb"));
    if (!file) return fail(std::strerror(errno));
    return file;
  };
  download.progress = [&](std::uint64_t received, std::optional<std::int64_t> announced) {
    const auto percent = download_percent(received, announced);
    if (percent) events.emit(event_names::kDownloadProgress, *percent);
    return percent.has_value();
  };
  // A failed download leaves its partial file; the next one replaces it.
  if (auto written = download_to_file(download); !written) return fail(written.error());
  events.emit(event_names::kDownloadProgress, 100);
  return Reply{nlohmann::json(file_path)};
}

Outcome download_update(const std::string& url, const std::string& file_path, EventSink& events,
                        const Result<std::string>& release_key) {
  if (!release_key) return fail(release_key.error());
  auto written = download_update_file(url, file_path, events);
  if (!written) return written;
  if (auto checked = verify_download(url, file_path, release_key.value()); !checked) {
    std::error_code ec;
    std::filesystem::remove(file_path, ec);
    return fail(checked.error());
  }
  return written;
}

}  // namespace kestro::net
