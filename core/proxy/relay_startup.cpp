/*
 * Starts the relay on the runtime's I/O threads with the token from process_endpoint() and then
 * publishes its port there.
 */
#include "core/proxy/relay_startup.h"

#include <boost/asio/post.hpp>

#include "core/common/log.h"
#include "core/proxy/proxy_endpoint.h"
#include "core/proxy/relay_server.h"

namespace kestro::proxy {

void start_relay_in_background(TaskRuntime& runtime) {
  // runtime is captured by reference, so it has to outlive this handler and the relay, which keeps
  // using its io_context.
  boost::asio::post(runtime.io(), [&runtime] {
    RelayOptions options;
    options.token = process_endpoint().token();
    auto server = RelayServer::start(runtime.io(), std::move(options));
    if (!server) {
      log::warn(server.error());
      return;
    }
    process_endpoint().publish_port(server.value()->port());
    log::info("Stream proxy listening on 127.0.0.1:" + std::to_string(server.value()->port()));
    // Serves until the process ends; the process exits without unwinding.
    (void)server.value().release();
  });
}

}  // namespace kestro::proxy
