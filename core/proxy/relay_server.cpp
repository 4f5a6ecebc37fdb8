// The relay's network side: accepting, reading requests, and writing the
// relayed responses. The decisions come from relay_rules; the upstream
// transfer runs on a worker and hands chunks over through a RelayPipe.
#include "core/proxy/relay_server.h"

#include <sys/socket.h>

#include <atomic>
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "core/common/log.h"
#include "core/net/status_reason.h"
#include "core/proxy/relay_pipe.h"
#include "core/proxy/relay_rules.h"

namespace kestro::proxy {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

constexpr auto kRequestTimeout = std::chrono::seconds(60);  // idle keep-alive and slow requests
constexpr auto kAnswerTimeout = std::chrono::seconds(30);
// A header block above 16384 bytes fails the read, and on_request then drops the connection
// without an answer.
constexpr std::size_t kHeaderLimit = 16 * 1024;

std::optional<std::string_view> field(const http::request<http::empty_body>& request, std::string_view name) {
  auto it = request.find(beast::string_view(name.data(), name.size()));
  if (it == request.end()) return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

std::string status_line(unsigned version, unsigned status) {
  const auto phrase = net::reason_phrase(status);
  return std::string(version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ") + std::to_string(status) + " " +
         std::string(phrase.empty() ? std::string_view("Unknown") : phrase) + "\r\n";
}

class Session;

}  // namespace

// Shared by the server object, the accept loop's handlers and each Session, so it lives until the
// last of them lets go, which can be after the RelayServer is gone.
struct RelayServer::State {
  // Members are initialised in declaration order, so options is ready before transfers. The thread
  // count must come from options, because opts has been moved from by then.
  State(asio::io_context& io_context, RelayOptions opts)
      : io(io_context),
        acceptor(io_context),
        retry_timer(io_context),
        options(std::move(opts)),
        transfers(options.transfer_threads) {}

  asio::io_context& io;
  tcp::acceptor acceptor;
  asio::steady_timer retry_timer;
  RelayOptions options;
  RelayGuard guard;
  asio::thread_pool transfers;
  std::mutex sessions_mutex;
  // Weak, so the list keeps no connection alive: pending handlers and transfers hold the strong
  // references. The mutex is needed because accept handlers add entries while stop() reads the
  // list on its caller's thread.
  std::vector<std::weak_ptr<Session>> sessions;
  std::atomic<bool> stopped{false};

  net::HttpClient& client() { return options.client ? *options.client : net::shared_relay_client(); }
};

namespace {

using State = RelayServer::State;

// Serves one connection, one request after another: read_request, on_request, then write_plain or
// a relay, and back to read_request while keep_alive_ holds. A relay joins two flows: transfer on
// a worker fills the pipe, and pump on the connection's strand empties it. After construction,
// members change only in handlers on that strand, so they need no lock; the worker posts to it
// instead of changing them. Pending operations hold a shared_ptr to the session, which is
// destroyed once none is left.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::shared_ptr<State> state) : stream_(std::move(socket)), state_(std::move(state)) {}

  void run() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read_request(); });
  }

  // From any thread.
  void close() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->abort_connection(); });
  }

 private:
  // How the web view finds the end of the body: there is none, Content-Length counts it, a
  // zero-size chunk ends it, or the connection closes. on_upstream_head picks one per response;
  // pump and finish act on it.
  enum class Framing { None, Length, Chunked, UntilClose };

  void read_request() {
    if (closed_) return;
    // A parser handles one message, so each request gets a new one. buffer_ is kept, because it
    // may already hold the start of the next request.
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    stream_.expires_after(kRequestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_request(ec); });
  }

  void on_request(beast::error_code ec) {
    if (ec) {
      abort_connection();
      return;
    }
    const auto& request = parser_->get();
    keep_alive_ = request.keep_alive();
    version_ = request.version();
    const auto method = request.method_string();
    const auto target = request.target();

    IncomingRequest incoming;
    incoming.method = std::string_view(method.data(), method.size());
    incoming.target = std::string_view(target.data(), target.size());
    incoming.origin = field(request, "Origin");
    incoming.range = field(request, "Range");
    incoming.access_control_request_method = field(request, "Access-Control-Request-Method");
    incoming.access_control_request_headers = field(request, "Access-Control-Request-Headers");
    const bool head_request = request.method() == http::verb::head;

    Decision decision = plan_request(incoming, state_->guard);
    if (auto* plain = std::get_if<PlainAnswer>(&decision)) {
      write_plain(std::move(*plain), head_request);
    } else {
      start_relay(std::move(std::get<RelayPlan>(decision)));
    }
  }

  void write_plain(PlainAnswer answer, bool head_request) {
    auto response =
        std::make_shared<http::response<http::string_body>>(static_cast<http::status>(answer.status), version_);
    for (const auto& [name, value] : answer.headers) response->insert(name, value);
    if (!answer.body.empty()) response->set(http::field::content_type, "text/plain; charset=utf-8");
    response->body() = std::move(answer.body);
    response->keep_alive(keep_alive_);
    response->prepare_payload();
    // Cleared after prepare_payload, so a HEAD answer still announces the length a GET would have:
    // a 12-byte text gives Content-Length: 12 and no body bytes.
    if (head_request) response->body().clear();
    stream_.expires_after(kAnswerTimeout);
    http::async_write(stream_, *response, [self = shared_from_this(), response](beast::error_code ec, std::size_t) {
      if (ec || !self->keep_alive_) {
        self->close_gracefully();
      } else {
        self->read_request();
      }
    });
  }

  // ---- relaying ----

  void start_relay(RelayPlan plan) {
    plan_ = std::move(plan);
    // The new pipe also serves as the relay's identity: handlers that kept an older pointer
    // compare it with pipe_ and do nothing once their relay is over.
    pipe_ = std::make_shared<RelayPipe>(state_->options.max_waiting_bytes);
    head_seen_ = writing_ = upstream_done_ = truncated_ = overrun_ = false;
    framing_ = Framing::None;
    length_left_ = 0;
    // The upstream may take long to answer, so no deadline runs between writes; write_out sets one
    // for each piece it sends.
    stream_.expires_never();
    watch_for_close();

    asio::post(state_->transfers,
               [self = shared_from_this(), pipe = pipe_, plan = plan_] { self->transfer(pipe, plan); });
  }

  // On a transfer worker: blocks for the whole upstream exchange.
  void transfer(const std::shared_ptr<RelayPipe>& pipe, const RelayPlan& plan) {
    auto self = shared_from_this();
    const auto executor = stream_.get_executor();
    net::Request request;
    request.url = plan.url;
    request.headers = plan.upstream_headers;
    request.head = plan.head_only;  // a HEAD stays a HEAD upstream
    net::StreamCallbacks callbacks;
    callbacks.on_head = [&](const net::ResponseHead& head) {
      if (pipe->cancelled()) return false;
      asio::post(executor, [self, head] { self->on_upstream_head(head); });
      return true;
    };
    // Whatever name or number the address (or a redirect) gives, the
    // connection it resolves to must not be the relay's own.
    callbacks.allow_connection = [own_port = state_->guard.own_port](const sockaddr& address) {
      return !leads_to_relay(address, own_port);
    };
    callbacks.on_chunk = [&](std::string_view chunk) {
      switch (pipe->push(std::string(chunk))) {
        case RelayPipe::Push::Cancelled:
          return false;
        case RelayPipe::Push::QueuedWakeWriter:
          asio::post(executor, [self] { self->pump(); });
          return true;
        case RelayPipe::Push::Queued:
          return true;
      }
      return true;
    };
    callbacks.keep_going = [&] { return !pipe->cancelled(); };
    auto result = state_->client().stream(request, callbacks);
    // Posted after the head and chunk handlers of this transfer. The strand runs handlers in the
    // order they were posted, so on_upstream_end sees the effect of the earlier ones and does not
    // mistake a late head for a missing one.
    asio::post(executor,
               [self, pipe, result = std::move(result)]() mutable { self->on_upstream_end(pipe, std::move(result)); });
  }

  // Chooses the framing, then writes the status line and headers. Called for the worker's on_head
  // or from on_upstream_end; head_seen_ lets just the first call write.
  void on_upstream_head(const net::ResponseHead& head) {
    if (closed_ || head_seen_) return;
    head_seen_ = true;
    const auto facts = read_upstream_facts(head);
    const auto status = static_cast<unsigned>(head.status);
    // Responses with 1xx, 204 or 304 and answers to HEAD have no body in HTTP, so body bytes sent
    // after them would be taken for the next response.
    const bool body_allowed = !plan_.head_only && status >= 200 && status != 204 && status != 304;
    if (!body_allowed) {
      framing_ = Framing::None;
    } else if (facts.content_length) {
      framing_ = Framing::Length;
      length_left_ = *length_value(*facts.content_length);
    } else if (version_ >= 11) {
      framing_ = Framing::Chunked;
    } else {
      framing_ = Framing::UntilClose;
      keep_alive_ = false;
    }

    header_text_ = status_line(version_, status);
    for (const auto& [name, value] : relay_response_headers(facts, plan_.url, plan_.request_class, plan_.origin)) {
      header_text_ += name + ": " + value + "\r\n";
    }
    if (framing_ == Framing::Chunked) header_text_ += "Transfer-Encoding: chunked\r\n";
    if (!keep_alive_) {
      header_text_ += "Connection: close\r\n";
    } else if (version_ == 10) {
      header_text_ += "Connection: keep-alive\r\n";
    }
    header_text_ += "\r\n";

    out_.assign(1, asio::buffer(header_text_));
    write_out([self = shared_from_this()](beast::error_code ec) {
      if (ec) {
        self->abort_connection();
      } else {
        self->pump();
      }
    });
  }

  // Writes out_ in pieces; each piece has the stall limit to leave, so a
  // web view that stopped reading is dropped and one that reads slowly is
  // not. writing_ is set until `done` runs.
  void write_out(std::function<void(beast::error_code)> done) {
    writing_ = true;
    stream_.expires_after(state_->options.write_stall_timeout);
    stream_.async_write_some(
        out_, [self = shared_from_this(), done = std::move(done)](beast::error_code ec, std::size_t n) mutable {
          if (!ec) {
            consume(self->out_, n);
            if (!self->out_.empty()) {
              self->write_out(std::move(done));
              return;
            }
          }
          // A timer left running would fail the next operation at once.
          self->stream_.expires_never();
          self->writing_ = false;
          done(ec);
        });
  }

  // Drops what was written. With buffers of 10, 20 and 30 bytes and n = 25, the first goes, n
  // becomes 15, and the second is advanced by 15, so 5 of its bytes and all 30 of the last remain.
  static void consume(std::vector<asio::const_buffer>& buffers, std::size_t n) {
    std::size_t gone = 0;
    while (gone < buffers.size() && n >= buffers[gone].size()) {
      n -= buffers[gone].size();
      ++gone;
    }
    buffers.erase(buffers.begin(), buffers.begin() + static_cast<std::ptrdiff_t>(gone));
    if (!buffers.empty()) buffers.front() += n;
  }

  // Writes whatever the upstream has handed over; ends the response once
  // the upstream is done and everything is written.
  void pump() {
    // One write at a time, and no body before the header. Returning early loses nothing: a write
    // in progress calls pump again when it succeeds, and so does the header write.
    if (closed_ || writing_ || !pipe_ || !head_seen_) return;
    batch_ = pipe_->take();
    if (batch_.empty()) {
      if (upstream_done_) finish();
      return;
    }
    const std::size_t total = batch_size();
    if (framing_ == Framing::None) {  // no body may be sent (HEAD, 204, 304)
      pipe_->release(total);
      batch_.clear();
      pump();
      return;
    }
    if (framing_ == Framing::Length && total > length_left_) {
      // More than the announced length: what exceeds it would be read as the
      // next response on a kept-alive connection. Write up to the length,
      // then close.
      keep_within(length_left_);
      overrun_ = true;
    }
    if (framing_ == Framing::Length) length_left_ -= batch_size();
    out_.clear();
    if (framing_ == Framing::Chunked) {
      // The whole batch becomes one HTTP chunk, however many pieces it has: pieces of 200 and 100
      // bytes go out as "12c", CRLF, 300 bytes, CRLF.
      chunk_prefix_ = to_hex(total) + "\r\n";
      out_.emplace_back(asio::buffer(chunk_prefix_));
    }
    for (const auto& chunk : batch_) out_.emplace_back(asio::buffer(chunk));
    if (framing_ == Framing::Chunked) out_.emplace_back(asio::buffer(std::string_view("\r\n")));

    write_out([self = shared_from_this(), total](beast::error_code ec) {
      // batch_ had to stay untouched until now because out_ points into it. Releasing here, not
      // right after take, ties the room in the pipe to what the web view has accepted.
      self->batch_.clear();
      if (self->pipe_) self->pipe_->release(total);
      if (ec || self->overrun_) {
        self->abort_connection();
      } else {
        self->pump();
      }
    });
  }

  void on_upstream_end(const std::shared_ptr<RelayPipe>& pipe, Result<net::ResponseHead> result) {
    if (closed_ || pipe != pipe_) return;
    upstream_done_ = true;
    if (!head_seen_) {
      if (result) {
        // The transfer succeeded without a head having been handled, so the one in the result is
        // sent now. upstream_done_ is already set, so the pump after that write goes on to finish.
        on_upstream_head(result.value());
        return;
      }
      // Reset first, so a pump or close watch still pending from this relay finds its pipe gone
      // and returns.
      pipe_.reset();
      write_plain(PlainAnswer{502, upstream_error_body(result.error()), origin_headers()}, plan_.head_only);
      return;
    }
    if (!result && !plan_.head_only) truncated_ = true;
    pump();
  }

  // Cuts batch_ to its first `bytes` bytes.
  void keep_within(std::size_t bytes) {
    std::size_t kept = 0;
    std::size_t i = 0;
    for (; i < batch_.size() && kept < bytes; ++i) {
      // With chunks of 60 and 70 bytes and bytes = 100, the first is kept whole and the second is
      // resized to 40. With bytes = 0 the loop does not run and the batch ends up empty.
      if (batch_[i].size() > bytes - kept) batch_[i].resize(bytes - kept);
      kept += batch_[i].size();
    }
    batch_.resize(i);
  }

  std::size_t batch_size() const {
    std::size_t total = 0;
    for (const auto& chunk : batch_) total += chunk.size();
    return total;
  }

  void finish() {
    // Fewer bytes than announced: the web view would wait for the rest.
    if (framing_ == Framing::Length && length_left_ != 0) truncated_ = true;
    if (truncated_ || framing_ == Framing::UntilClose) {
      // An upstream that broke off ends the relayed body here; closing
      // tells the web view the body is incomplete.
      if (truncated_) {
        abort_connection();
      } else {
        close_gracefully();
      }
      return;
    }
    if (framing_ == Framing::Chunked) {
      // The zero-size chunk completes a chunked body. A transfer that broke off has returned
      // above, so its body lacks this mark and reads as incomplete. The literal has static
      // storage, so the buffer stays valid during the write.
      out_.assign(1, asio::buffer(std::string_view("0\r\n\r\n")));
      write_out([self = shared_from_this()](beast::error_code ec) {
        if (ec) {
          self->abort_connection();
        } else {
          self->end_relay();
        }
      });
      return;
    }
    end_relay();
  }

  void end_relay() {
    pipe_.reset();
    if (!keep_alive_) {
      close_gracefully();
    } else {
      read_request();
    }
  }

  net::Headers origin_headers() const {
    net::Headers headers;
    if (plan_.origin) headers.emplace_back("Access-Control-Allow-Origin", *plan_.origin);
    return headers;
  }

  // While a response streams, nothing else is read from the web view; a
  // readable socket then means it has closed (or pipelined a request).
  void watch_for_close() {
    stream_.socket().async_wait(
        tcp::socket::wait_read, [self = shared_from_this(), pipe = pipe_](beast::error_code ec) {
          if (ec || self->closed_ || pipe != self->pipe_) return;
          char byte = 0;
          // MSG_PEEK leaves the byte in the socket for the next request's parser. MSG_DONTWAIT
          // keeps a false wake-up from blocking the strand; the watch is then set again.
          const auto n = ::recv(self->stream_.socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
          if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            self->abort_connection();
          } else if (n < 0) {
            self->watch_for_close();
          }
          // n > 0: a pipelined request waits; it is read after this response.
        });
  }

  // closed_ is set first, so handlers that still run afterwards return early and a second call
  // does nothing. Cancelling the pipe is what tells the worker to stop, since its callbacks check
  // the pipe and not the session.
  void abort_connection() {
    if (closed_) return;
    closed_ = true;
    if (pipe_) pipe_->cancel();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    stream_.socket().close(ignored);
  }

  void close_gracefully() {
    if (closed_) return;
    closed_ = true;
    if (pipe_) pipe_->cancel();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.socket().close(ignored);
  }

  static std::string to_hex(std::size_t value) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    do {
      out.insert(out.begin(), kHex[value & 0xF]);
      value >>= 4;
    } while (value != 0);
    return out;
  }

  beast::tcp_stream stream_;
  std::shared_ptr<State> state_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::empty_body>> parser_;
  bool keep_alive_ = true;
  unsigned version_ = 11;
  bool closed_ = false;

  RelayPlan plan_;
  std::shared_ptr<RelayPipe> pipe_;
  bool head_seen_ = false;
  bool writing_ = false;
  bool upstream_done_ = false;
  bool truncated_ = false;
  bool overrun_ = false;           // the upstream sent more than it announced
  std::uint64_t length_left_ = 0;  // Framing::Length: body bytes still owed
  Framing framing_ = Framing::None;
  // out_ holds pointers, not copies: header_text_, chunk_prefix_ and batch_ are its storage and
  // must not change while writing_ is set.
  std::string header_text_;
  std::string chunk_prefix_;
  std::vector<std::string> batch_;
  std::vector<asio::const_buffer> out_;  // what write_out still has to write
};

// Each successful accept starts the next one, and a failed one does so through the timer, so one
// is pending at a time. Every socket gets its own strand, which serialises its session even when
// several threads run io.
void accept_next(const std::shared_ptr<State>& state) {
  state->acceptor.async_accept(asio::make_strand(state->io), [state](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || state->stopped) return;
    if (ec) {
      // Out of descriptors and the like: try again shortly instead of spinning.
      state->retry_timer.expires_after(std::chrono::milliseconds(100));
      state->retry_timer.async_wait([state](beast::error_code e) {
        if (!e && !state->stopped) accept_next(state);
      });
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    auto session = std::make_shared<Session>(std::move(socket), state);
    {
      std::lock_guard lock(state->sessions_mutex);
      std::erase_if(state->sessions, [](const auto& weak) { return weak.expired(); });
      state->sessions.push_back(session);
    }
    session->run();
    accept_next(state);
  });
}

}  // namespace

Result<std::unique_ptr<RelayServer>> RelayServer::start(asio::io_context& io, RelayOptions options) {
  auto state = std::make_shared<State>(io, std::move(options));
  beast::error_code ec;
  const tcp::endpoint loopback(asio::ip::make_address_v4("127.0.0.1"), 0);
  state->acceptor.open(loopback.protocol(), ec);
  if (!ec) state->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) state->acceptor.bind(loopback, ec);
  if (!ec) state->acceptor.listen(state->options.backlog, ec);
  if (!ec) state->acceptor.non_blocking(true, ec);
  if (ec) return fail("Failed to bind the stream proxy: " + ec.message());
  // Read back after bind, since port 0 in the endpoint asked the system to choose. The guard must
  // be complete before accept_next lets a request in; later it is only read, so sessions and
  // workers use it without a lock.
  state->guard = RelayGuard{state->options.token, state->acceptor.local_endpoint().port()};
  accept_next(state);
  return std::unique_ptr<RelayServer>(new RelayServer(std::move(state)));
}

RelayServer::RelayServer(std::shared_ptr<State> state) : state_(std::move(state)) {}

// join waits for transfers that learn of the stop through their pipe, and the pipe is cancelled by
// a handler on the session's strand. Some other thread must therefore still be running io here, or
// a transfer goes on until it ends by itself.
RelayServer::~RelayServer() {
  stop();
  state_->transfers.join();
}

std::uint16_t RelayServer::port() const { return state_->guard.own_port; }

void RelayServer::stop() {
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(state_->sessions_mutex);
    for (auto& weak : state_->sessions) {
      if (auto session = weak.lock()) live.push_back(std::move(session));
    }
  }
  asio::post(state_->io, [state = state_] {
    state->stopped = true;
    beast::error_code ignored;
    state->acceptor.close(ignored);
    state->retry_timer.cancel();
  });
  for (auto& session : live) session->close();
}

}  // namespace kestro::proxy
