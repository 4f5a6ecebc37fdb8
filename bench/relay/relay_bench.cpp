// Measurements for the stream relay and the fetch commands, driven by
// bench/relay/run.sh. Modes:
//   relay_bench serve [backlog]
//       starts a relay (listen backlog 128 unless given), prints "<port> <token>", serves until standard input
//       ends, then prints "peak_rss_kib <n>" (this process's high-water mark)
//   relay_bench images <relay port> <token> <image url> <count>
//       <count> concurrent requests for the image, direct and through the
//       relay; prints median and 99th percentile latency of each
//   relay_bench segment <url of a 4 MiB body> <json out file>
//       proxy_stream as raw bytes against the same body as a JSON array of
//       numbers (the encoding the interface would otherwise receive)
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/common/task_runtime.h"
#include "core/proxy/fetch_commands.h"
#include "core/proxy/proxy_endpoint.h"
#include "core/proxy/relay_server.h"
#include "core/proxy/url_text.h"
#include "tests/core/proxy/raw_http.h"

using namespace kestro;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int serve(int backlog) {
  TaskRuntime runtime(4, 2);
  proxy::RelayOptions options;
  options.token = proxy::random_token();
  options.backlog = backlog;
  auto server = proxy::RelayServer::start(runtime.io(), options);
  if (!server) {
    std::cerr << server.error() << "\n";
    return 1;
  }
  std::cout << server.value()->port() << " " << options.token << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  std::cout << "peak_rss_kib " << testing::peak_resident_kib() << std::endl;
  std::_Exit(0);
}

struct Latency {
  double median, p99;
  int failures;
};

Latency burst(std::uint16_t port, const std::string& target, int count) {
  std::vector<double> times(static_cast<std::size_t>(count));
  std::atomic<int> failures{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      const auto start = Clock::now();
      const auto r = testing::raw_request(port, target);
      times[static_cast<std::size_t>(i)] = ms_since(start);
      if (r.status != 200 || !r.complete) ++failures;
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)], failures.load()};
}

int images(std::uint16_t relay_port, const std::string& token, const std::string& url, int count) {
  const auto authority = proxy::parse_authority(url);
  const std::string path = url.substr(url.find('/', url.find("://") + 3));
  const std::string relayed = "/stream?url=" + proxy::percent_encode(url) + "&token=" + token;
  burst(relay_port, relayed, 20);  // warm up both paths
  burst(*authority->port, path, 20);
  for (int round = 0; round < 3; ++round) {
    const auto direct = burst(*authority->port, path, count);
    const auto relay = burst(relay_port, relayed, count);
    std::printf(
        "images x%d round %d: direct median %.2f ms p99 %.2f ms (%d failed) | relay median %.2f ms p99 %.2f ms (%d "
        "failed)\n",
        count, round + 1, direct.median, direct.p99, direct.failures, relay.median, relay.p99, relay.failures);
  }
  return 0;
}

int segment(const std::string& url, const std::string& json_out) {
  for (int round = 0; round < 3; ++round) {
    auto start = Clock::now();
    auto bytes = proxy::proxy_stream(url);
    if (!bytes) {
      std::cerr << bytes.error() << "\n";
      return 1;
    }
    const double fetch_ms = ms_since(start);
    // Raw form: the bytes are handed to the bridge as they are.
    start = Clock::now();
    std::string raw(bytes.value().data.begin(), bytes.value().data.end());
    const double raw_ms = ms_since(start);
    // Naive form: a JSON array of numbers.
    start = Clock::now();
    const std::string json = nlohmann::json(bytes.value().data).dump();
    const double json_ms = ms_since(start);
    std::printf(
        "segment %zu bytes round %d: fetch %.1f ms; core encoding raw %.1f ms (%zu bytes) vs JSON array %.1f ms (%zu "
        "bytes)\n",
        raw.size(), round + 1, fetch_ms, raw_ms, raw.size(), json_ms, json.size());
    if (round == 0) std::ofstream(json_out, std::ios::binary) << json;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.size() <= 2 && args[0] == "serve")
    return serve(args.size() == 2 ? std::stoi(args[1]) : 128);
  if (args.size() == 5 && args[0] == "images") {
    return images(static_cast<std::uint16_t>(std::stoi(args[1])), args[2], args[3], std::stoi(args[4]));
  }
  if (args.size() == 3 && args[0] == "segment") return segment(args[1], args[2]);
  std::cerr << "usage: relay_bench serve | images <port> <token> <url> <n> | segment <url> <json out>\n";
  return 2;
}
