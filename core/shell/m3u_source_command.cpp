/*
 * Loads an M3U playlist from an address or from its local copy, stores the channels enciphered in
 * the cache database and answers with the playlist as JSON. A download lands in a part file beside
 * the copy, is parsed from there, and replaces the copy only after the channels are stored, so an
 * earlier failure leaves the previous copy in place. A second command just parses the local copy
 * again. Both commands get their file path from the same id check.
 */
#include "core/shell/m3u_source_command.h"

#include <unistd.h>

#include <chrono>
#include <fstream>

#include "core/common/event_names.h"
#include "core/common/owned.h"
#include "core/guide/stored_cipher.h"
#include "core/net/file_download.h"
#include "core/net/m3u_parser.h"
#include "core/net/m3u_records.h"
#include "core/net/playlist_download.h"
#include "core/net/share_link.h"
#include "core/net/text_codec.h"
#include "core/shell/services/channel_row_store.h"
#include "core/shell/services/shell_services.h"

namespace kestro::shell {
namespace {

namespace fs = std::filesystem;

// Both commands join this to the data folder, so a later read finds what a load has kept.
constexpr const char* kPlaylistFolder = "playlists";

// The download in progress, beside the copy it replaces once all is stored
// (a name of its own: an automatic refresh and "Update" may overlap).
class PartFile {
 public:
  PartFile() = default;
  Result<OwnedFile> create(const fs::path& copy) {
    // The X's are the part to be made unique, and the 5 passed below is the length of ".part",
    // which has to stay behind them. path_ is set only on success, so after a failed create the
    // destructor has nothing to remove.
    std::string name = copy.string() + ".XXXXXX.part";
    auto file = net::create_unique_file(name, 5);
    if (file) path_ = name;
    return file;
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  // Removes the part file on the early returns of load_m3u_source, and also after a playlist
  // without channels, which is never kept.
  ~PartFile() {
    if (!kept_ && !path_.empty()) ::unlink(path_.c_str());
  }
  const fs::path& path() const { return path_; }
  // Part file and copy share a folder, so the rename stays on one filesystem and replaces an
  // existing copy in one step. If it fails, kept_ stays false and the part file is still removed.
  Status keep_as(const fs::path& copy) {
    std::error_code ec;
    fs::rename(path_, copy, ec);
    if (ec) return fail(ec.message());
    kept_ = true;
    return ok_status();
  }

 private:
  fs::path path_;
  bool kept_ = false;
};

// A ".gz" address whose file is gzip: the file holds the playlist unpacked
// afterwards (a file that is not gzip after all is kept as it came).
Status unpack_if_gzip(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string packed((std::istreambuf_iterator<char>(in)), {});
  auto plain = net::gunzip(packed);
  if (!plain) return ok_status();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(plain->data(), static_cast<std::streamsize>(plain->size()));
  // Closing flushes the buffer, so a late write error such as a full disk shows in the stream
  // state tested next.
  out.close();
  if (!out) return fail("Write error: could not write the unpacked playlist");
  return ok_status();
}

Status download_playlist(const std::string& given_url, const fs::path& copy, PartFile& part, EventSink& events) {
  const std::string url = net::rewrite_share_link(given_url, net::configured_share_service());
  net::FileDownload download;
  download.url = url;
  download.profile = net::Profile::Download;
  download.http_failure = "Download failed: HTTP ";
  download.finish_failure = "Write error: ";
  download.open = [&] { return part.create(copy); };
  download.progress = [&](std::uint64_t received, std::optional<std::int64_t>) {
    events.emit(event_names::kM3uDownloadProgress, net::progress_downloading(received));
    return true;
  };
  auto written = net::download_to_file(download);
  if (!written) return fail(written.error());
  // Complete refers to the transfer alone: unpacking, parsing and storing come afterwards and can
  // still fail the command.
  events.emit(event_names::kM3uDownloadProgress, net::progress_complete(written.value()));
  // The ending is that of the rewritten address, the one really fetched, not of the one given.
  if (url.ends_with(".gz")) return unpack_if_gzip(part.path());
  return ok_status();
}

}  // namespace

// The id becomes part of a file name, so only 1 to 128 ASCII letters, digits, "-" and "_" pass;
// with no slash or dot it cannot name a place outside the folder. "tv-1" gives
// "playlist_tv-1.m3u", while "../tv" and an empty id fail.
Result<fs::path> playlist_copy_path(const fs::path& folder, const std::string& playlist_id) {
  const bool plain = !playlist_id.empty() && playlist_id.size() <= 128 &&
                     playlist_id.find_first_not_of(
                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") == std::string::npos;
  if (!plain) return fail("Invalid playlist id");
  return folder / ("playlist_" + playlist_id + ".m3u");
}

Outcome load_m3u_source(const M3uSourceRequest& request, const fs::path& playlists_folder, sql::Database& cache,
                        EventSink& events) {
  auto copy = playlist_copy_path(playlists_folder, request.playlist_id);
  if (!copy) return fail(copy.error());
  // Stays empty when the request has no address; the local copy is then parsed where it lies and
  // nothing is renamed at the end.
  std::optional<PartFile> part;
  if (request.url) {
    std::error_code ec;
    fs::create_directories(playlists_folder, ec);
    if (ec) return fail("Failed to create file: " + ec.message());
    part.emplace();
    if (auto downloaded = download_playlist(*request.url, copy.value(), *part, events); !downloaded) {
      return fail(downloaded.error());
    }
  }
  auto parsed = net::read_m3u_file(part ? part->path().string() : copy.value().string());
  if (!parsed) return fail(parsed.error());
  const net::M3uPlaylist& playlist = parsed.value();
  if (!playlist.channels.empty()) {
    // Nothing stored changes for a playlist without channels: the page
    // reports it and the source keeps what it had.
    auto sealed =
        guide::encipher_for_storage(net::channel_records_json(playlist, request.loaded_at), request.passphrase);
    if (!sealed) return fail("Failed to save channels: " + sealed.error());
    auto stored = sql::replace_cached_list(cache, sql::CachedList::kChannels, request.playlist_id, sealed.value(),
                                           playlist.channels.size(), request.now_ms);
    if (!stored) return fail("Failed to save channels: " + stored.error());
    // The file comes last. If the rename fails, the command fails too, although the cache already
    // holds the new channels by then.
    if (part) {
      if (auto kept = part->keep_as(copy.value()); !kept) return fail("Failed to save local copy: " + kept.error());
    }
  }
  return Reply{RawJson{net::playlist_json(playlist)}};
}

// Touches neither the cache nor the network, so it needs no passphrase; it fails when no copy can
// be read for this id.
Outcome read_m3u_source(const std::string& playlist_id, const fs::path& playlists_folder) {
  auto copy = playlist_copy_path(playlists_folder, playlist_id);
  if (!copy) return fail(copy.error());
  auto parsed = net::read_m3u_file(copy.value().string());
  if (!parsed) return fail("Failed to read the local playlist copy: " + parsed.error());
  return Reply{RawJson{net::playlist_json(parsed.value())}};
}

void add_m3u_source_commands(std::vector<CommandSpec>& rows) {
  // The names in the argument list are the keys the lambda asks args for, so the two have to
  // change together.
  rows.push_back({"load_m3u_source",
                  {{"playlistId", ArgType::Text},
                   {"url", ArgType::OptText},
                   {"database", ArgType::Text},
                   {"passphrase", ArgType::Text},
                   {"loadedAt", ArgType::Text}},
                  RunMode::Transfer,
                  [](const Args& args, CommandContext& context) -> Outcome {
                    if (context.services == nullptr || !context.services->sql) {
                      return fail("the channel cache is not available");
                    }
                    auto cache = context.services->sql->database(args.text("database"));
                    if (!cache) return fail(cache.error());
                    // The time for the cache entry is taken here, in milliseconds since the epoch;
                    // loadedAt is the caller's own text and goes into the channel records instead.
                    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch());
                    const M3uSourceRequest request{args.text("playlistId"), args.opt_text("url"),
                                                   args.text("passphrase"), args.text("loadedAt"), now.count()};
                    return load_m3u_source(request, context.services->folders.data / kPlaylistFolder, *cache.value(),
                                           context.events);
                  }});
  rows.push_back({"read_m3u_source",
                  {{"playlistId", ArgType::Text}},
                  RunMode::Task,
                  [](const Args& args, CommandContext& context) -> Outcome {
                    // Unlike the load, this does not ask for the sql service, so a local copy can
                    // be read even when the channel cache is unavailable.
                    if (context.services == nullptr) return fail("the playlist folder is not available");
                    return read_m3u_source(args.text("playlistId"), context.services->folders.data / kPlaylistFolder);
                  }});
}

}  // namespace kestro::shell
