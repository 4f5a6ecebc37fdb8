// The stream proxy: the HLS loader's fetches and the relay's address, with
// their table rows.
#include "core/proxy/fetch_commands.h"
#include "core/proxy/proxy_endpoint.h"
#include "core/shell/command_families.h"

namespace kestro::shell {
namespace {

using enum ArgType;

// A channel's own request headers, as the page passes them (optional).
proxy::ChannelHeaders channel_headers(const Args& a) { return {a.opt_text("userAgent"), a.opt_text("referer")}; }

// Sets only the channel's headers; the other options keep the defaults of FetchOptions.
proxy::FetchOptions fetch_options(const Args& a) {
  proxy::FetchOptions options;
  options.channel = channel_headers(a);
  return options;
}

}  // namespace

void add_proxy_commands(std::vector<CommandSpec>& table) {
  // The two fetches wait on a remote server and so run as Transfer, while the address and port
  // rows run as Call.
  const CommandSpec rows[] = {
      {"proxy_stream",
       {{"url", Text}, {"userAgent", OptText}, {"referer", OptText}},
       RunMode::Transfer,
       [](const Args& a, CommandContext&) -> Outcome {
         // The return type is spelled out because the two returns below have different types, from
         // which a lambda cannot deduce one.
         auto bytes = proxy::proxy_stream(a.text("url"), fetch_options(a));
         if (!bytes) return fail(bytes.error());
         // Moves the fetched bytes into the reply, which spares a copy of a whole media segment;
         // the local result must not be read after this.
         return Reply{std::move(bytes).value()};
       }},
      {"proxy_hls_manifest",
       {{"url", Text}, {"userAgent", OptText}, {"referer", OptText}},
       RunMode::Transfer,
       [](const Args& a, CommandContext&) {
         return answer(proxy::proxy_hls_manifest(a.text("url"), fetch_options(a)));
       }},
      {"get_proxy_url",
       {{"originalUrl", Text}, {"userAgent", OptText}, {"referer", OptText}},
       RunMode::Call,
       [](const Args& a, CommandContext&) {
         // Takes the headers directly rather than fetch options. This row and get_proxy_port both
         // ask process_endpoint(), so the address and the port come from the same source.
         return answer(proxy::get_proxy_url(proxy::process_endpoint(), a.text("originalUrl"), channel_headers(a)));
       }},
      {"get_proxy_port",
       {},
       RunMode::Call,
       [](const Args&, CommandContext&) { return answer(proxy::get_proxy_port(proxy::process_endpoint())); }},
  };
  table.insert(table.end(), std::begin(rows), std::end(rows));
}

}  // namespace kestro::shell
