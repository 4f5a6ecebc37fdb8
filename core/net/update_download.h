// download_update: the installer streamed to a file with percentage events,
// then checked against its published signature.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/event_sink.h"
#include "core/common/reply.h"

namespace kestro::net {

// received / announced × 100 rounded down, at most 100; nothing when the
// length is unknown or zero.
std::optional<int> download_percent(std::uint64_t received, std::optional<std::int64_t> announced);

inline constexpr std::size_t kMaxUpdateNameLength = 200;

// The installer's file name: the address's last path segment (its last
// kMaxUpdateNameLength characters) with every character but letters,
// digits, ".", "_", "-" and "+" made "_", and no leading dot; "update.dmg"
// when the address has no such segment.
std::string update_file_name(std::string_view url);

// The file alone, written into `folder` (the application's own, which then
// holds only this file), with the events ("download_progress", a final
// 100). Answers the file's path. The page never names the path.
Outcome download_update_file(const std::string& url, const std::filesystem::path& folder, EventSink& events);

// The file, then its signature ("<url>.sig") checked with `release_key`
// (from configured_release_key()). Without a key nothing is downloaded; a
// file whose signature is missing or bad is deleted.
Outcome download_update(const std::string& url, const std::filesystem::path& folder, EventSink& events,
                        const Result<std::string>& release_key);

}  // namespace kestro::net
