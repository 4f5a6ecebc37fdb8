// Core M3U parser throughput against a plain newline scan of the same file.
//   m3u_bench <playlist>...   (an <playlist>.expected.tsv beside it is checked)
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/net/m3u_parser.h"

using Clock = std::chrono::steady_clock;
using kestro::net::M3uPlaylist;

namespace {

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// This thread's processor time (its own work and its system calls), which
// other load on a shared machine does not stretch.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The floor: read the file through the same buffer size and count lines.
std::size_t newline_scan(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> buffer(1 << 20);
  std::size_t lines = 0;
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    const char* p = buffer.data();
    const char* end = p + got;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
      ++lines;
      ++p;
    }
  }
  ::close(fd);
  return lines;
}

// Entries that differ from the expected list: name, group, address, and
// the user agent and referer where the list has those columns.
long check(const M3uPlaylist& playlist, const std::string& expected_path) {
  std::ifstream in(expected_path);
  if (!in) return -1;
  long wrong = 0;
  std::size_t i = 0;
  for (std::string line; std::getline(in, line); ++i) {
    std::vector<std::string> column;
    for (std::size_t at = 0;;) {
      const auto tab = line.find('\t', at);
      column.push_back(line.substr(at, tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    column.resize(std::max<std::size_t>(column.size(), 3));
    const bool has_headers = column.size() >= 5;
    if (i >= playlist.channels.size()) {
      ++wrong;
      continue;
    }
    const auto& c = playlist.channels[i];
    using kestro::net::M3uField;
    if (playlist.field(c, M3uField::kName) != column[0] || playlist.field(c, M3uField::kGroup) != column[1] ||
        playlist.field(c, M3uField::kUrl) != column[2] ||
        (has_headers &&
         (playlist.field(c, M3uField::kUserAgent) != column[3] || playlist.field(c, M3uField::kReferer) != column[4])))
      ++wrong;
  }
  if (playlist.channels.size() > i) wrong += static_cast<long>(playlist.channels.size() - i);
  return wrong;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("%-22s %6s %7s | %9s %9s %9s %9s %6s %10s | %5s %7s %8s\n", "file", "MB", "entries", "newline", "newline",
              "core", "core", "core/", "core+JSON", "wrong", "MB held", "peak RSS");
  std::printf("%-22s %6s %7s | %9s %9s %9s %9s %6s %10s |\n", "", "", "", "MB/s", "CPU MB/s", "MB/s", "CPU MB/s",
              "newln", "MB/s");
  for (int a = 1; a < argc; ++a) {
    const std::string path = argv[a];
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1048576.0;
    double scan = 1e9, scan_cpu = 1e9, parse = 1e9, parse_cpu = 1e9, parse_json = 1e9;
    M3uPlaylist kept;
    for (int round = 0; round < 10; ++round) {
      auto t = Clock::now();
      const double scan_start = thread_seconds();
      volatile std::size_t lines = newline_scan(path);
      (void)lines;
      scan_cpu = std::min(scan_cpu, thread_seconds() - scan_start);
      scan = std::min(scan, seconds_since(t));

      t = Clock::now();
      const double cpu = thread_seconds();
      auto result = kestro::net::read_m3u_file(path);
      parse_cpu = std::min(parse_cpu, thread_seconds() - cpu);
      parse = std::min(parse, seconds_since(t));

      t = Clock::now();
      auto again = kestro::net::read_m3u_file(path);
      volatile std::size_t json_size = kestro::net::playlist_json(again.value()).size();
      (void)json_size;
      parse_json = std::min(parse_json, seconds_since(t));
      kept = std::move(result.value());
    }
    const long wrong = check(kept, path + ".expected.tsv");
    // What the playlist holds: the file's bytes, the records and the options.
    const double held =
        static_cast<double>(kept.source.capacity() + kept.channels.capacity() * sizeof(kestro::net::M3uChannel) +
                            kept.options.capacity() * sizeof(kestro::net::M3uOptions) + kept.decoded.capacity()) /
        1048576.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // The share of the newline scan's speed, each on its own processor time.
    const double share = scan_cpu / parse_cpu;
    std::printf("%-22s %6.1f %7zu | %9.0f %9.0f %9.0f %9.0f %6.2f %10.0f | %5s %7.1f %5ld MB\n",
                std::filesystem::path(path).filename().c_str(), mb, kept.channels.size(), mb / scan, mb / scan_cpu,
                mb / parse, mb / parse_cpu, share, mb / parse_json, wrong < 0 ? "n/a" : std::to_string(wrong).c_str(),
                held, usage.ru_maxrss / 1024);
  }
  return 0;
}
