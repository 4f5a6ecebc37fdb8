/*
 * Streams an installer into a folder under a name taken from its address, reports the progress as
 * percentages and then has the signature checked. download_update is the full path: it looks at
 * the key, calls download_update_file, and passes the written file to verify_download. The final
 * 100 is emitted before that check, so it marks the end of the transfer and not an accepted
 * update.
 */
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
  // The product is taken in 128 bits because received * 100 could overflow 64. 1500 of 4000 bytes
  // gives 37, since 37.5 is rounded down.
  return static_cast<int>((static_cast<unsigned __int128>(received) * 100) / total);
}

std::string update_file_name(std::string_view url) {
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  const auto scheme = path.find("://");
  if (scheme != std::string_view::npos) path.remove_prefix(scheme + 3);
  const auto slash = path.rfind('/');
  std::string_view segment = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  // The extension decides how the installer is handed over: the end is kept.
  if (segment.size() > kMaxUpdateNameLength) segment = segment.substr(segment.size() - kMaxUpdateNameLength);
  std::string name;
  for (char c : segment) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == '_' || c == '-' || c == '+';
    name += plain ? c : '_';
  }
  // Never ".", ".." or a hidden file.
  if (!name.empty() && name.front() == '.') name.front() = '_';
  // An address that ends in a slash has an empty last segment and lands here too.
  return name.empty() ? "update.dmg" : name;
}

Outcome download_update_file(const std::string& url, const std::filesystem::path& folder, EventSink& events) {
  namespace fs = std::filesystem;
  const fs::path file_path = folder / update_file_name(url);
  FileDownload download;
  download.url = url;
  download.profile = Profile::Update;
  download.http_failure = "HTTP ";
  download.finish_failure = "Flush error: ";
  download.write_buffer = std::size_t{2} * 1024 * 1024;
  download.open = [&]() -> Result<OwnedFile> {
    // The folder holds the latest installer only.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(ec.message());
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
    OwnedFile file(std::fopen(file_path.c_str(), "wb"));
    if (!file) return fail(std::strerror(errno));
    return file;
  };
  download.progress = [&](std::uint64_t received, std::optional<std::int64_t> announced) {
    const auto percent = download_percent(received, announced);
    if (percent) events.emit(event_names::kDownloadProgress, *percent);
    // Without a usable announced length there is no event and the answer is false; the 100 after
    // the download is then the only percentage this function emits.
    return percent.has_value();
  };
  // A failed download leaves its partial file; the next one replaces it.
  if (auto written = download_to_file(download); !written) return fail(written.error());
  events.emit(event_names::kDownloadProgress, 100);
  return Reply{nlohmann::json(file_path.string())};
}

Outcome download_update(const std::string& url, const std::filesystem::path& folder, EventSink& events,
                        const Result<std::string>& release_key) {
  // Tested before the download, so a build without a key also leaves the folder's present contents
  // alone.
  if (!release_key) return fail(release_key.error());
  auto written = download_update_file(url, folder, events);
  if (!written) return written;
  // The reply carries the path as a JSON string; reading it back keeps the checked file the same
  // as the written one.
  const std::string file_path = std::get<nlohmann::json>(written.value()).get<std::string>();
  if (auto checked = verify_download(url, file_path, release_key.value()); !checked) {
    std::error_code ec;
    // An error of the removal is dropped, so the caller gets the reason the check failed.
    std::filesystem::remove(file_path, ec);
    return fail(checked.error());
  }
  return written;
}

}  // namespace kestro::net
