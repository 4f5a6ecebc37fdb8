// The full guide download of a playlist: fetch each guide address in turn
// (the custom one, the additional ones merged over it, the provider's when
// no custom programme came), decode and read them as they arrive, place
// every guide channel on a playlist channel, and store one enciphered row
// per placed channel. Network and storage come in through two small
// interfaces, so the whole flow runs in tests without either.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/result.h"
#include "core/guide/guide_stream.h"

namespace kestro::guide {

// A playlist channel as the page hands it over.
struct GuideChannel {
  std::string key;  // the key its rows are filed under (epg_channel_id, else stream_id)
  std::string name;
  std::string epg_channel_id;
  std::string category;
};

struct GuideDownloadRequest {
  std::string playlist_id;
  std::optional<std::string> custom_address;
  std::vector<std::string> additional_addresses;
  std::optional<std::string> provider_address;  // the panel's xmltv.php; none for a playlist file
  std::vector<GuideChannel> channels;
  std::string passphrase;
  bool clear_old_data = true;
  std::int64_t now_ms = 0;
};

struct GuideRow {
  std::string channel_key;
  std::string channel_name;
  std::string categories;
  std::string encrypted_data;
  std::size_t program_count = 0;
};

// Where the rows go: all of them at once, replacing the playlist's rows only
// when every row is in (a failed save keeps the previous guide).
class GuideRowStore {
 public:
  virtual ~GuideRowStore() = default;
  virtual Status replace(const std::string& playlist_id, const std::vector<GuideRow>& rows, bool clear_old,
                         std::int64_t cached_at) = 0;
};

struct GuideProgress {
  std::string phase;  // "epg", "complete" or "error"
  int percentage = 0;
  std::string message;
  std::string current_channel;
  std::size_t total_channels = 0;
  std::size_t success_count = 0;
  std::size_t error_count = 0;
  // While a guide streams: its bytes so far, and the size its server announced (0: none).
  std::uint64_t bytes_received = 0;
  std::uint64_t bytes_total = 0;
};

struct GuideDownloadResult {
  bool success = false;
  std::string error;                                // what failed, as the user reads it
  std::string category;                             // "Download", "Fatal"
  std::size_t total_channels = 0;                   // guide channels with programmes
  std::size_t success_count = 0;                    // placed on a playlist channel
  std::size_t error_count = 0;                      // not placed, or refused by the region rule
  std::vector<std::string> unplaced;                // guide channels without a playlist channel (display names)
  std::vector<std::string> channels_without_guide;  // playlist channels no guide channel was placed on
  std::map<std::string, std::size_t> strategies;    // how many were placed by each strategy
};

using ProgressSink = std::function<void(const GuideProgress&)>;

GuideDownloadResult download_guide(const GuideDownloadRequest& request, GuideSource& source, GuideRowStore& store,
                                   const ProgressSink& progress, const std::function<bool()>& cancelled);

}  // namespace kestro::guide
