// Starts tests/fake_panel/server.py for one test (or one suite) and stops it
// again. The server lives while this object does; if the test process dies,
// the server sees its standard input close and ends too.
#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kestro::testing {

class FakePanel {
 public:
  struct Options {
    bool tls = false;
    std::vector<std::string> accounts{};  // "user:pass", besides testuser:testpass
    std::string update_dir{};             // served as the update server (README, "Updates")
  };

  FakePanel() : FakePanel(Options{}) {}
  explicit FakePanel(const Options& options);
  ~FakePanel();
  FakePanel(const FakePanel&) = delete;
  FakePanel& operator=(const FakePanel&) = delete;

  int port() const { return port_; }
  int tls_port() const { return tls_port_; }
  // "http://127.0.0.1:<port>" + path
  std::string url(const std::string& path = "") const;
  std::string tls_url(const std::string& path = "") const;

  // Every request that arrived since the last reset(), in order: objects with
  // "request_line", "method", "path", "headers" ([[name, value], ...]) and "tls".
  nlohmann::json requests() const;
  void reset() const;

  // The headers of a recorded request as one "Name: value\n" text, in order.
  static std::string header_block(const nlohmann::json& request);
  // First value of a header in a recorded request, or nullptr when absent.
  static const nlohmann::json* header(const nlohmann::json& request, const std::string& name);

 private:
  std::string control(const std::string& path) const;

  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int port_ = 0;
  int tls_port_ = 0;
};

}  // namespace kestro::testing
