// The stream relay: an HTTP server on 127.0.0.1 that fetches the resource
// named by its `url` parameter and streams it back with cross-origin and
// range headers. Each request runs its upstream transfer on a worker of its
// own pool and hands the body to the connection through a bounded pipe.
#pragma once

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/common/result.h"
#include "core/net/http_client.h"

namespace kestro::proxy {

struct RelayOptions {
  std::string token;                           // required on every request
  net::HttpClient* client = nullptr;           // absent: the shared relay client
  std::size_t transfer_threads = 64;           // concurrent upstream transfers
  std::size_t max_waiting_bytes = 512 * 1024;  // per relay, between upstream and web view
  int backlog = 128;                           // pending connections the system queues
  // A web view that takes no byte for this long has stopped reading: its
  // connection and upstream transfer are dropped, so the transfer thread
  // is not held for good. A slow reader that keeps taking bytes stays.
  std::chrono::milliseconds write_stall_timeout{std::chrono::seconds(60)};
};

class RelayServer {
 public:
  // Binds 127.0.0.1 on a port the system picks and starts accepting on `io`.
  static Result<std::unique_ptr<RelayServer>> start(boost::asio::io_context& io, RelayOptions options);
  ~RelayServer();  // stops and waits for the transfers to end

  std::uint16_t port() const;
  // Closes the listener and every connection; running transfers are told to stop.
  void stop();

  struct State;

 private:
  explicit RelayServer(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace kestro::proxy
