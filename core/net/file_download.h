// A response body streamed into a file through a fixed buffer, with progress
// reports now and then: the playlist download and the update download, which
// differ only in their texts, their file and what they report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/common/owned.h"
#include "core/common/result.h"
#include "core/net/http_client.h"

namespace kestro::net {

struct FileDownload {
  std::string url;
  Profile profile = Profile::Download;
  // Put before the status text of an HTTP error answer.
  std::string http_failure;
  // Put before the reason when the file cannot be finished.
  std::string finish_failure;
  std::size_t write_buffer = 1 << 20;
  // Opens the file once the answer is good; the error is the system's reason.
  std::function<Result<OwnedFile>()> open;
  // Called as bytes arrive, at most every half second; answers whether it
  // reported (else it is asked again with the next bytes).
  std::function<bool(std::uint64_t received, std::optional<std::int64_t> announced)> progress;
};

// A new file of its own, open for writing: `pattern` is its name with
// "XXXXXX" followed by `suffix_length` characters at the end; the X's are
// replaced, so `pattern` then names the file.
Result<OwnedFile> create_unique_file(std::string& pattern, int suffix_length);

// The number of bytes written. The file is closed either way; a failed
// download leaves what was written.
Result<std::uint64_t> download_to_file(const FileDownload& download);

}  // namespace kestro::net
