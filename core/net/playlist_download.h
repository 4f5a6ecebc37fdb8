// fetch_playlist (any address as text, through the system's curl first and
// the browser profile second) and fetch_and_parse_playlist (a streamed
// download to a temporary file with progress events, then the M3U parse).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/common/event_sink.h"
#include "core/common/reply.h"

namespace kestro::net {

// The external tool's argument vector: no address on it (only http and https
// are followed); the tool reads curl_config(url) from standard input.
std::vector<std::string> curl_arguments();
// "url = \"<url>\"" in curl's configuration format; the address stays data.
std::string curl_config(const std::string& url);

// "Downloading... 1.50 MB" / "Download Complete. 3.00 MB. processing..."
std::string progress_downloading(std::uint64_t bytes);
std::string progress_complete(std::uint64_t bytes);

Outcome fetch_playlist(const std::string& url);
Outcome fetch_and_parse_playlist(const std::string& url, EventSink& events);

}  // namespace kestro::net
