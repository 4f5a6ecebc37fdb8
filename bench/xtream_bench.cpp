// get_live_streams on a large answer from the local fake panel: the
// command's wall time (request, check, hand-over to the bridge) against
// curl fetching the same address to /dev/null, and against parsing the
// answer into a tree and writing it out again.
//   xtream_bench [megabytes, default 50]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "core/net/xtream_request.h"
#include "core/shell/bridge.h"
#include "tests/fake_panel/fake_panel.h"

using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv) {
  const std::string megabytes = argc > 1 ? argv[1] : "50";
  kestro::testing::FakePanel panel;
  const kestro::net::XtreamAccount account{panel.url("/big/" + megabytes), "testuser", "testpass"};
  const std::string url = kestro::net::xtream_url(account, "&action=get_live_streams");
  const std::string curl = "curl -s -o /dev/null '" + url + "'";
  if (std::system(curl.c_str()) != 0) return 1;  // the panel builds and caches the answer

  double curl_best = 1e9, command_best = 1e9, tree_best = 1e9;
  std::size_t bytes = 0;
  for (int round = 0; round < 3; ++round) {
    auto t = Clock::now();
    if (std::system(curl.c_str()) != 0) return 1;
    curl_best = std::min(curl_best, since(t));

    t = Clock::now();
    auto outcome = kestro::net::get_live_streams(account, std::nullopt);
    if (!outcome) {
      std::fprintf(stderr, "%s\n", outcome.error().c_str());
      return 1;
    }
    auto response = kestro::shell::encode_outcome(std::move(outcome));
    command_best = std::min(command_best, since(t));
    bytes = response.body.size();

    t = Clock::now();
    auto tree = nlohmann::json::parse(response.body);
    volatile std::size_t n = tree.dump().size();
    (void)n;
    tree_best = std::min(tree_best, since(t));
  }
  const double mb = static_cast<double>(bytes) / 1048576.0;
  std::printf("get_live_streams, %.1f MB answer (best of 3)\n", mb);
  std::printf("  curl -s -o /dev/null          %7.3f s\n", curl_best);
  std::printf("  command + bridge hand-over    %7.3f s  (%+.3f s over curl)\n", command_best, command_best - curl_best);
  std::printf("  for reference: parse to a tree and write it again: %.3f s more\n", tree_best);
  return 0;
}
