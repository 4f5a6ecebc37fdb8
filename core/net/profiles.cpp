// The request profiles: who the core says it is, and how long it waits.
#include "core/net/http_client.h"

namespace kestro::net {
namespace {

using std::chrono::seconds;

constexpr const char* kXtreamAgent = "Mozilla/5.0 ZozediVURE/2.0";
constexpr const char* kSmartersAgent = "IPTVSmartersPro";
// The commands' transfers end after a minute without a byte. The relay's
// client has none: it ends a silent upstream once its reader is gone.
constexpr seconds kStallLimit{60};

// Decoded sizes no real answer comes near, far below the memory of any
// machine the application runs on. The largest real answers: a catalogue
// of 200,000 titles is 150-200 MB of JSON (730-1,000 bytes a title), a
// playlist of 200,000 entries about 55 MB, an update package about 100 MB.
constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kCatalogueLimit = 512 * kMiB;  // Xtream answers, fetch_playlist
constexpr std::uint64_t kDownloadLimit = 2048 * kMiB;  // a playlist or a guide streamed to disk
constexpr std::uint64_t kUpdateLimit = 1024 * kMiB;    // an installer
constexpr std::uint64_t kSegmentLimit = 256 * kMiB;    // an HLS segment (4K, 10 s: about 30 MB)

ProfileSettings make(std::optional<std::string> agent, std::optional<seconds> total, std::optional<seconds> connect,
                     std::uint64_t body_limit, Headers headers = {}) {
  ProfileSettings s;
  s.body_limit = body_limit;
  s.user_agent = std::move(agent);
  if (total) s.total_timeout = *total;
  if (connect) s.connect_timeout = *connect;
  s.fixed_headers = std::move(headers);
  s.stall_timeout = kStallLimit;
  return s;
}

}  // namespace

const ProfileSettings& settings_of(Profile profile) {
  static const ProfileSettings shared = [] {
    auto s = make(kSmartersAgent, std::nullopt, seconds(30), 0);
    s.idle_connections_per_host = 10;
    s.stall_timeout.reset();
    s.body_limit.reset();  // streams of any length pass through in constant memory
    return s;
  }();
  static const ProfileSettings xtream = make(kXtreamAgent, std::nullopt, std::nullopt, kCatalogueLimit);
  static const ProfileSettings xtream_live = make(kXtreamAgent, seconds(120), std::nullopt, kCatalogueLimit);
  static const ProfileSettings xtream_list = make(kSmartersAgent, seconds(120), std::nullopt, kCatalogueLimit);
  static const ProfileSettings xtream_bare = make(std::nullopt, seconds(60), std::nullopt, kCatalogueLimit);
  static const ProfileSettings browser =
      make(std::string(kBrowserUserAgent), seconds(120), seconds(30), kCatalogueLimit,
           {{"Accept", std::string(kBrowserAccept)},
            {"Accept-Language", std::string(kBrowserAcceptLanguage)},
            {"Accept-Encoding", "gzip, deflate"},
            {"Connection", "keep-alive"}});
  static const ProfileSettings download =
      make("Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0) Gecko/20100101 Firefox/119.0", seconds(900),
           std::nullopt, kDownloadLimit,
           {{"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8"},
            {"Accept-Language", "en-US,en;q=0.5"},
            {"Accept-Encoding", "gzip, deflate, br"},
            {"Connection", "keep-alive"},
            {"Upgrade-Insecure-Requests", "1"}});
  static const ProfileSettings update = make("KestroIPT/1.0", seconds(600), std::nullopt, kUpdateLimit);
  static const ProfileSettings fetch = make("Lavf/60.3.100", seconds(60), std::nullopt, kSegmentLimit);

  switch (profile) {
    case Profile::SharedRelay:
      return shared;
    case Profile::Xtream:
      return xtream;
    case Profile::XtreamLive:
      return xtream_live;
    case Profile::XtreamList:
      return xtream_list;
    case Profile::XtreamBare:
      return xtream_bare;
    case Profile::Browser:
      return browser;
    case Profile::Download:
      return download;
    case Profile::Update:
      return update;
    case Profile::Fetch:
      return fetch;
  }
  return xtream;
}

}  // namespace kestro::net
