#include "core/net/playlist_download.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "core/common/event_names.h"
#include "core/common/owned.h"
#include "core/common/process.h"
#include "core/net/file_download.h"
#include "core/net/http_client.h"
#include "core/net/m3u_parser.h"
#include "core/net/share_link.h"
#include "core/net/status_reason.h"
#include "core/net/text_codec.h"

namespace kestro::net {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Always "1.50": GTK sets the process locale at start, and printf would
// follow it ("1,50" under a German one).
std::string megabytes(std::uint64_t bytes) {
  char text[64];
  const auto written =
      std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / 1048576.0, std::chars_format::fixed, 2);
  return std::string(text, written.ptr);
}

// The most a document may have once decoded, by either method.
std::uint64_t document_limit() { return *settings_of(Profile::Browser).body_limit; }

// Decoded text of a download: gunzipped when the address says ".gz" (kept
// as it came when it is not gzip after all), invalid UTF-8 replaced.
Result<std::string> document_text(std::string bytes, bool compressed) {
  if (compressed) {
    bool too_large = false;
    if (auto plain = gunzip(bytes, document_limit(), &too_large)) {
      bytes = std::move(*plain);
    } else if (too_large) {
      return fail(answer_too_large(document_limit()));
    }
  }
  return utf8_lossy(std::move(bytes));
}

// The document, a failure that ends the command (an answer past the
// limit), or nothing: the second method is tried.
std::optional<Result<std::string>> first_method(const std::string& url, bool compressed) {
  // The tool gets the address as the HTTP client would send it.
  const auto encoded = encode_request_address(url);
  if (!encoded || !is_http_url(*encoded)) return std::nullopt;
  CaptureOptions options;
  options.input = curl_config(*encoded);
  options.output_limit = document_limit();
  auto tool = run_captured(curl_arguments(), options);
  if (tool && tool->out_cut) return Result<std::string>(fail(answer_too_large(document_limit())));
  if (!tool || tool->exit_status != 0 || tool->out.empty()) return std::nullopt;
  auto text = document_text(std::move(tool->out), compressed);
  if (text && text->empty()) return std::nullopt;
  return text;
}

// A temporary file of its own for each call, removed unless handed on.
class TempPlaylist {
 public:
  TempPlaylist() = default;
  TempPlaylist(const TempPlaylist&) = delete;
  TempPlaylist& operator=(const TempPlaylist&) = delete;
  ~TempPlaylist() {
    if (!path_.empty() && !handed_on_) ::unlink(path_.c_str());
  }
  Result<OwnedFile> create() {
    std::error_code ec;
    auto dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::string name = (dir / ("kestro_playlist_" + std::to_string(ms) + "_XXXXXX.m3u")).string();
    auto file = create_unique_file(name, 4);
    if (file) path_ = name;
    return file;
  }
  const std::string& path() const { return path_; }
  void hand_on() { handed_on_ = true; }

 private:
  std::string path_;
  bool handed_on_ = false;
};

}  // namespace

std::vector<std::string> curl_arguments() {
  // -q first: a user's ~/.curlrc (an "insecure" line) cannot switch off the
  // certificate checks. -K - last: the address (with its login) comes on
  // standard input, never on a command line other users can read.
  return {"curl", "-q", "-L", "-s", "--compressed", "--user-agent", std::string(kBrowserUserAgent), "--header",
          "Accept: " + std::string(kBrowserAccept), "--header",
          "Accept-Language: " + std::string(kBrowserAcceptLanguage), "--max-time", "120",
          // A server that stops sending ends the transfer, as in the client.
          "--speed-limit", "1", "--speed-time", "60",
          // An HTTP error status is a failure, not a document; only http and
          // https, also across redirects; brackets and braces in an address
          // are characters, not patterns.
          "--fail", "--proto", "=http,https", "--proto-redir", "=http,https", "--globoff", "-K", "-"};
}

std::string curl_config(const std::string& url) {
  // A quoted value of curl's configuration format, where "\" escapes.
  std::string quoted;
  for (char c : url) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return "url = \"" + quoted + "\"\n";
}

std::string progress_downloading(std::uint64_t bytes) { return "Downloading... " + megabytes(bytes) + " MB"; }

std::string progress_complete(std::uint64_t bytes) {
  return "Download Complete. " + megabytes(bytes) + " MB. processing...";
}

Outcome fetch_playlist(const std::string& given_url) {
  const std::string url = rewrite_share_link(given_url, configured_share_service());
  const bool compressed = ends_with(url, ".gz");
  if (auto text = first_method(url, compressed)) {
    if (!*text) return fail("All download methods failed. Last error: " + text->error());
    return Reply{nlohmann::json(std::move(text->value()))};
  }

  auto client = HttpClient::create(Profile::Browser);
  if (!client) return fail("Failed to create HTTP client: " + client.error());
  bool head_seen = false;
  long status = 0;
  std::string body;
  StreamCallbacks callbacks{[&](const ResponseHead& head) {
                              head_seen = true;
                              status = head.status;
                              return status >= 200 && status <= 299;  // stop at once on an HTTP error
                            },
                            [&](std::string_view chunk) {
                              body.append(chunk);
                              return true;
                            }};
  auto head = client.value()->stream(Request{url, {}, false, std::nullopt}, callbacks);
  if (head_seen && (status < 200 || status > 299)) {
    const auto reason = reason_phrase(status);
    return fail("HTTP error: " + std::to_string(status) + " - " + (reason.empty() ? "Unknown" : std::string(reason)));
  }
  if (!head) {
    if (head_seen) return fail("Failed to read response body: " + head.error());
    return fail("All download methods failed. Last error: " + head.error());
  }
  auto text = document_text(std::move(body), compressed);
  if (!text) return fail("Failed to read response body: " + text.error());
  return Reply{nlohmann::json(std::move(text.value()))};
}

Outcome fetch_and_parse_playlist(const std::string& url, EventSink& events) {
  TempPlaylist temp;
  FileDownload download;
  download.url = url;
  download.profile = Profile::Download;
  download.http_failure = "Download failed: HTTP ";
  download.finish_failure = "Write error: ";
  download.open = [&] { return temp.create(); };
  download.progress = [&](std::uint64_t received, std::optional<std::int64_t>) {
    events.emit(event_names::kM3uDownloadProgress, progress_downloading(received));
    return true;
  };
  auto written = download_to_file(download);
  if (!written) return fail(written.error());
  events.emit(event_names::kM3uDownloadProgress, progress_complete(written.value()));

  // The command body already runs on a blocking worker: parse here rather
  // than wait on a second worker of the same pool.
  temp.hand_on();  // the parser deletes the file
  try {
    auto parsed = parse_m3u_file(temp.path());
    if (!parsed) return fail(parsed.error());
    return Reply{RawJson{playlist_json(parsed.value())}};
  } catch (const std::exception& e) {
    ::unlink(temp.path().c_str());
    return fail(std::string("Task join error: ") + e.what());
  }
}

}  // namespace kestro::net
