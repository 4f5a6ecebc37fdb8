// Guide reader throughput against a plain scan for "<programme" of the same
// file (the floor: reading the bytes and finding the elements).
//   guide_bench <guide.xml>...
//   guide_bench --pipeline <guide.xml|.gz|.xz>   (decode, read, keep 3 days; time and peak memory)
//   guide_bench --download <guide> <channels>    (the whole download without network and database)
//   guide_bench --parse <guide> [days]           (one guide read and answered as JSON text, 7 days unless said)
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/guide/guide_collector.h"
#include "core/guide/guide_download.h"
#include "core/guide/parsed_guide.h"
#include "core/guide/stream_decoder.h"
#include "core/guide/xmltv_reader.h"
#include "core/shell/services/guide_row_store.h"

using Clock = std::chrono::steady_clock;

namespace {

// Counts the calling thread alone, so work done on other threads would not show up; only
// differences between two readings mean anything.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Reads the file in 1 MiB pieces, as a download hands them over.
void each_piece(const std::string& path, const std::function<void(std::string_view)>& use) {
  // A path that cannot be opened gives -1; read then fails at once and the loop ends without a
  // single piece, just as for an empty file.
  const int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<char> buffer(1 << 20);
  for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    // The view points into the buffer that the next read overwrites, so `use` must copy whatever
    // it wants to keep.
    use(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
  ::close(fd);
}

// Counts the raw bytes wherever they stand, also inside an XML comment or at the start of a longer
// element name. A needle cut by a piece boundary is found through `seam`: with one piece ending in
// "<prog" and the next starting with "ramme", neither holds it whole, but the joined text does.
std::size_t scan_for_programmes(const std::string& path) {
  std::size_t found = 0;
  const std::string_view needle = "<programme";
  std::string seam;  // the end of one piece and the start of the next
  each_piece(path, [&](std::string_view piece) {
    // Each side of the seam gives at most 9 bytes, one less than the needle, so a match here must
    // cross the boundary and is not counted again by the loop below. 18 bytes cannot hold two
    // matches, so one find is enough.
    seam += piece.substr(0, needle.size() - 1);
    if (seam.find(needle) != std::string::npos) ++found;
    for (std::size_t at = piece.find(needle); at != std::string_view::npos; at = piece.find(needle, at + 1)) ++found;
    // The minimum keeps the subtraction from wrapping below zero when a piece is shorter than 9
    // bytes; substr would throw on such a start.
    seam.assign(piece.substr(piece.size() - std::min(piece.size(), needle.size() - 1)));
  });
  return found;
}

// Takes what the reader delivers and adds up counts and sizes only, so the reader's time includes
// no storing of programmes.
struct Counter : kestro::guide::XmltvSink {
  std::size_t programmes = 0;
  std::size_t channels = 0;
  std::size_t text = 0;
  void on_channel(const kestro::guide::XmltvChannel& c) override {
    ++channels;
    text += c.display_name.size();
  }
  void on_programme(const kestro::guide::XmltvProgramme& p) override {
    ++programmes;
    text += p.title.size() + p.description.size() + p.channel.size();
  }
};

// The start values are far above any real run, so the first run replaces both. With no runs at all
// they stay, and the printed speeds come out near zero.
struct Timing {
  double wall = 1e9;
  double cpu = 1e9;
};

// Takes the minimum of wall and processor time separately, so the two may come from different
// runs. The fastest run is the one least disturbed by other load.
template <typename Run>
Timing best_of(int runs, Run run) {
  Timing best;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    const double cpu = thread_seconds();
    run();
    best.wall = std::min(best.wall, std::chrono::duration<double>(Clock::now() - start).count());
    best.cpu = std::min(best.cpu, thread_seconds() - cpu);
  }
  return best;
}

}  // namespace

// The high-water mark of the whole process, in KiB on Linux. It never falls, so a difference shows
// only growth beyond the earlier peak, and memory reused below that peak counts as 0.
long peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The whole read of one guide file as a download would make it: decode,
// read, keep 3 days. Prints time and the growth of the peak memory.
int pipeline(const std::string& path) {
  const long before = peak_rss_kb();
  const auto start = Clock::now();
  const double cpu = thread_seconds();
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
  kestro::guide::GuideCollector collector(now.count(), 3);
  kestro::guide::XmltvReader reader(collector, now.count());
  std::uint64_t decoded = 0;
  // Data is pushed through the chain: file pieces go into the decoder, decoded bytes into the
  // reader, and what it reads into the collector. The whole decoded guide is never held here as
  // one text.
  kestro::guide::StreamDecoder decoder([&](std::string_view bytes) {
    decoded += bytes.size();
    reader.feed(bytes);
  });
  bool ok = true;
  // After the first failure the decoder is fed no more, though the rest of the file is still read.
  each_piece(path, [&](std::string_view piece) { ok = ok && decoder.feed(piece); });
  // The decoder finishes before the reader, so bytes it hands on while finishing still meet an
  // open reader. After a failed feed this step is skipped, but the reader is closed all the same.
  ok = ok && decoder.finish();
  reader.finish();
  // Must be read before the next line, which moves the collector away.
  const std::size_t kept = collector.programmes_kept();
  const kestro::guide::GuideDocument document = std::move(collector).finish();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  // This is the size on disk, while the speed printed below uses the decoded bytes. A 20 MB file
  // that unpacks to 200 MB in 2 s of processor time shows 20.0 MB and 100 MB/s.
  const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::printf(
      "%-24s %9.1f MB  %7.2f s wall  %7.2f s CPU  %8.0f MB/s (of the guide, CPU)  %9zu programmes kept in %zu channels "
      " "
      "peak memory +%ld MB%s\n",
      std::filesystem::path(path).filename().c_str(), mb, wall, thread_seconds() - cpu,
      static_cast<double>(decoded) / 1e6 / (thread_seconds() - cpu), kept, document.programmes.size(),
      (peak_rss_kb() - before) / 1024, ok ? "" : "  (decoding failed)");
  return ok ? 0 : 1;
}

// A guide file as the answer to any address: its path.
struct FileSource : kestro::guide::GuideSource {
  // Once `piece` answers false it is not called again, but the file is still read to its end. The
  // status is ok in either case.
  kestro::Status fetch(const std::string& address, const std::function<bool(std::string_view)>& piece) override {
    bool going = true;
    each_piece(address, [&](std::string_view bytes) { going = going && piece(bytes); });
    return kestro::ok_status();
  }
  // Returns at once, so a requested wait adds nothing to the measured times.
  void pause(std::chrono::milliseconds) override {}
};

// One guide file read as parse_guide reads an address (decode, read, keep
// `days` days) and answered as its JSON text.
int parse(const std::string& path, int days) {
  const long before = peak_rss_kb();
  const auto start = Clock::now();
  const double cpu = thread_seconds();
  const auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  FileSource source;
  kestro::guide::GuideCollector collector(now, days);
  const auto read = kestro::guide::stream_guide(path, source, collector, now, [] { return false; });
  const std::size_t kept = collector.programmes_kept();
  // Taken before the document is finished and turned into JSON, so the two times can be told
  // apart: 3.00 s wall with 2.40 s reading leaves 0.60 s for those steps.
  const double read_wall = std::chrono::duration<double>(Clock::now() - start).count();
  const std::string answer = kestro::guide::parsed_guide_json(std::move(collector).finish());
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::printf(
      "%-24s %9.1f MB  %d days  %7.2f s wall (%.2f s reading)  %7.2f s CPU  %9zu programmes kept  "
      "answer %.0f MB  peak memory +%ld MB%s\n",
      std::filesystem::path(path).filename().c_str(), mb, days, wall, read_wall, thread_seconds() - cpu, kept,
      static_cast<double>(answer.size()) / 1e6, (peak_rss_kb() - before) / 1024,
      read.end == kestro::guide::StreamEnd::Read ? "" : ("  FAILED: " + read.error).c_str());
  return read.end == kestro::guide::StreamEnd::Read ? 0 : 1;
}

// The rows as the application writes them: into the guide database of a
// fresh folder, timed apart from the rest.
struct DatabaseStore : kestro::guide::GuideRowStore {
  explicit DatabaseStore(const std::filesystem::path& folder) : sql(folder), rows(sql, "sqlite:bench_epg.db") {}
  // Must stay declared before `rows`, which is constructed from it: members are initialised in the
  // order of declaration and destroyed in reverse.
  kestro::shell::sql::SqlFacility sql;
  kestro::shell::sql::GuideRowStore rows;
  // Grows over all calls of replace; a caller that wants one download's share takes the difference
  // of two readings.
  double seconds = 0;
  kestro::Status replace(const std::string& playlist, const std::vector<kestro::guide::GuideRow>& r, bool clear,
                         std::int64_t at) override {
    const auto start = Clock::now();
    auto status = rows.replace(playlist, r, clear, at);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    return status;
  }
};

// The guide download without network: the file as the answer, a playlist of
// `channels` channels (ids chan<i>.uk, as the generator writes), rows
// enciphered and counted, and with `folder` also written to a database there
// (twice: the second download replaces the first's rows).
int download(const std::string& path, std::size_t channels, const char* folder) {
  FileSource source;
  // Keeps only the number of rows and their enciphered size, so the peak memory printed below
  // includes no stored copy of them.
  struct CountingStore : kestro::guide::GuideRowStore {
    std::size_t rows = 0;
    std::size_t bytes = 0;
    kestro::Status replace(const std::string&, const std::vector<kestro::guide::GuideRow>& r, bool,
                           std::int64_t) override {
      rows = r.size();
      for (const auto& row : r) bytes += row.encrypted_data.size();
      return kestro::ok_status();
    }
  } store;
  kestro::guide::GuideDownloadRequest request;
  request.playlist_id = "bench";
  // FileSource opens an address as a path, so the file's path stands where a download has its
  // address.
  request.custom_address = path;
  request.passphrase = "guide-passphrase-for-bench-30c";
  request.now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // The same id fills the first and third fields. Two channels give chan0.uk as "Channel 0" and
  // chan1.uk as "Channel 1".
  for (std::size_t i = 0; i < channels; ++i) {
    const std::string id = "chan" + std::to_string(i) + ".uk";
    request.channels.push_back({id, "Channel " + std::to_string(i), id, "Bench"});
  }
  if (folder != nullptr) {
    // Lives outside the loop, so the second round meets the rows of the first.
    DatabaseStore database(folder);
    for (int round = 1; round <= 2; ++round) {
      // The store's time runs on across rounds: with 1.20 s after the first and 2.70 s after the
      // second, round 2 reports 1.50 s.
      const double before_store = database.seconds;
      const auto start = Clock::now();
      const auto result = kestro::guide::download_guide(
          request, source, database, [](const kestro::guide::GuideProgress&) {}, [] { return false; });
      std::printf("%-24s %zu playlist channels, into a database (round %d): %.2f s wall, %.2f s of it storing%s\n",
                  std::filesystem::path(path).filename().c_str(), channels, round,
                  std::chrono::duration<double>(Clock::now() - start).count(), database.seconds - before_store,
                  result.success ? "" : ("  FAILED: " + result.error).c_str());
    }
    return 0;
  }
  // Read after the request is built, so the playlist's own memory and time stay out of the
  // figures.
  const long before = peak_rss_kb();
  const auto start = Clock::now();
  const auto result = kestro::guide::download_guide(
      request, source, store, [](const kestro::guide::GuideProgress&) {}, [] { return false; });
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf(
      "%-24s %zu playlist channels: %.2f s wall, %zu of %zu guide channels placed, %zu rows (%.0f MB enciphered), "
      "peak memory +%ld MB%s\n",
      std::filesystem::path(path).filename().c_str(), channels, wall, result.success_count, result.total_channels,
      store.rows, static_cast<double>(store.bytes) / 1e6, (peak_rss_kb() - before) / 1024,
      result.success ? "" : ("  FAILED: " + result.error).c_str());
  return result.success ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc > 2 && std::string_view(argv[1]) == "--pipeline") return pipeline(argv[2]);
  if (argc > 2 && std::string_view(argv[1]) == "--parse") return parse(argv[2], argc > 3 ? std::atoi(argv[3]) : 7);
  if (argc > 3 && std::string_view(argv[1]) == "--download") {
    return download(argv[2], std::stoul(argv[3]), argc > 4 ? argv[4] : nullptr);
  }
  std::printf("%-22s %8s %12s %12s %12s %12s %7s %9s\n", "file", "MB", "scan MB/s", "reader MB/s", "scan CPU",
              "reader CPU", "ratio", "programmes");
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::size_t scanned = 0;
    Counter counter;
    // An environment variable sets the number of runs per measurement; 5 without it.
    const int runs = std::getenv("BENCH_RUNS") ? std::atoi(std::getenv("BENCH_RUNS")) : 5;
    const Timing scan = best_of(runs, [&] { scanned = scan_for_programmes(path); });
    const Timing read = best_of(runs, [&] {
      // Each run must start from zero. Otherwise five runs over 1000 programmes would count 5000
      // and be reported as differing from the scan.
      counter = {};
      // A new reader for each run, since finish ends the previous one's document.
      kestro::guide::XmltvReader reader(counter, 0);
      each_piece(path, [&](std::string_view piece) { reader.feed(piece); });
      reader.finish();
    });
    // The ratio is the reader's share of the scan's speed by processor time: 0.10 s for the scan
    // and 0.25 s for the reader give 0.40.
    std::printf("%-22s %8.1f %12.0f %12.0f %12.0f %12.0f %7.2f %9zu%s\n",
                std::filesystem::path(path).filename().c_str(), mb, mb / scan.wall, mb / read.wall, mb / scan.cpu,
                mb / read.cpu, scan.cpu / read.cpu, counter.programmes,
                counter.programmes == scanned ? "" : "  (differs from the scan)");
  }
}
