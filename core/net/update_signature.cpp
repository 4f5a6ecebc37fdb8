/*
 * Fetches a detached signature into memory, writes it and the public key into a private temporary
 * folder, and lets gpgv judge the file. verify_download does the fetch and hands the bytes to
 * verify_signature, which runs the program and reads its verdict. dearmor stands apart:
 * verify_signature wants the key as binary packets, so an armoured key must go through dearmor
 * first. Its errors come without the common failure prefix, which its caller has to add.
 */
#include "core/net/update_signature.h"

#include <stdlib.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "core/common/process.h"
#include "core/net/http_client.h"
#include "core/net/status_reason.h"

namespace kestro::net {
namespace {

namespace fs = std::filesystem;

// A signature is a few hundred bytes; anything far larger is not one.
constexpr std::size_t kSignatureLimit = 1 << 20;

std::string failed(std::string_view reason) { return std::string(kSignatureFailure) + std::string(reason); }

// A private folder for gpgv's files, removed with its owner.
class TempFolder {
 public:
  static Result<TempFolder> create() {
    std::error_code ec;
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string,
    // and afterwards it holds the real path.
    std::string pattern = (fs::temp_directory_path(ec) / "kestro-gpgv-XXXXXX").string();
    if (ec) return fail(ec.message());
    if (::mkdtemp(pattern.data()) == nullptr) return fail(system_reason(errno));
    return TempFolder(pattern);
  }
  // The source is left with an empty path, which its destructor skips. Otherwise a moved-from
  // object would delete the folder that the new owner is still using.
  TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  TempFolder& operator=(TempFolder&&) = delete;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit TempFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

Status write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing comes before the test because buffered bytes may only reach the disk now; a full disk
  // can show up as late as this.
  out.close();
  if (!out) return fail("cannot write " + path.filename().string());
  return ok_status();
}

// Gives the six-bit value of a Base64 character, or -1 for anything else. The padding sign "="
// also gives -1, so dearmor has to handle it before calling this.
int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string_view trim(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

}  // namespace

std::string signature_url(std::string_view url) {
  // The suffix belongs to the path, so "app.dmg?v=2" becomes "app.dmg.sig?v=2".
  const auto end = url.find_first_of("?#");
  if (end == std::string_view::npos) return std::string(url) + ".sig";
  return std::string(url.substr(0, end)) + ".sig" + std::string(url.substr(end));
}

Result<std::string> dearmor(std::string_view key) {
  const auto first = key.find_first_not_of(" \t\r\n");
  // White space is skipped only to look for the BEGIN line. Input without one is returned whole,
  // leading white space included, as those bytes may belong to binary packets.
  if (first == std::string_view::npos || !key.substr(first).starts_with("-----BEGIN PGP ")) return std::string(key);

  std::vector<std::string_view> lines;
  for (std::size_t at = first; at < key.size();) {
    auto end = key.find('\n', at);
    if (end == std::string_view::npos) end = key.size();
    lines.push_back(trim(key.substr(at, end - at)));
    at = end + 1;
  }
  // BEGIN line, headers ("Name: value") up to a blank line, the Base64 lines,
  // the "=XXXX" checksum, the END line.
  std::size_t i = 1;
  while (i < lines.size() && !lines[i].empty() && lines[i].find(": ") != std::string_view::npos) ++i;
  // The blank line is optional: without it, decoding starts at the first line that does not look
  // like a header.
  if (i < lines.size() && lines[i].empty()) ++i;
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  bool ended = false;
  for (; i < lines.size(); ++i) {
    const auto line = lines[i];
    if (line.starts_with("-----END PGP ")) {
      ended = true;
      break;
    }
    if (line.starts_with("=")) continue;  // the checksum
    for (char c : line) {
      if (c == '=') break;
      const int v = base64_value(c);
      if (v < 0) return fail("the key's armour is broken");
      // Each character adds six bits, and four of them make three bytes: "TWFu" has the values 19,
      // 22, 5 and 46, which join to 0x4D616E, "Man". bits and count live outside the line loop, so
      // a group may run across a line break.
      bits = (bits << 6) | static_cast<std::uint32_t>(v);
      if (++count == 4) {
        out.push_back(static_cast<char>((bits >> 16) & 0xff));
        out.push_back(static_cast<char>((bits >> 8) & 0xff));
        out.push_back(static_cast<char>(bits & 0xff));
        bits = 0;
        count = 0;
      }
    }
  }
  // Without an END line the block was cut short. A single leftover character holds six bits, too
  // few for a byte.
  if (!ended || count == 1) return fail("the key's armour is broken");
  // Two leftover characters hold 12 bits: one byte and four filler bits to shift away. "TQ=="
  // gives 1232, and 1232 >> 4 is 77, "M". Three hold 18 bits: two bytes and two filler bits.
  if (count == 2) out.push_back(static_cast<char>((bits >> 4) & 0xff));
  if (count == 3) {
    out.push_back(static_cast<char>((bits >> 10) & 0xff));
    out.push_back(static_cast<char>((bits >> 2) & 0xff));
  }
  if (out.empty()) return fail("the key's armour is broken");
  return out;
}

Status verify_signature(const fs::path& file, std::string_view signature, std::string_view public_key) {
  if (public_key.empty()) return fail(failed("this build carries no release key"));
  // This object must live until gpgv has finished, since its destructor deletes the key ring and
  // signature that gpgv reads. Every return below cleans up through it.
  auto folder = TempFolder::create();
  if (!folder) return fail(failed(folder.error()));
  const fs::path keyring = folder->path() / "release-key.gpg";
  const fs::path sig = folder->path() / "update.sig";
  if (auto w = write_file(keyring, public_key); !w) return fail(failed(w.error()));
  if (auto w = write_file(sig, signature); !w) return fail(failed(w.error()));
  // gpgv trusts exactly the keys of --keyring; its own folder keeps it away
  // from the user's keyrings.
  auto run = run_captured({"gpgv", "--homedir", folder->path().string(), "--status-fd", "1", "--keyring",
                           keyring.string(), "--", sig.string(), file.string()});
  if (!run) {
    return fail(failed(run.error() == "program not found" ? "gpgv is not installed" : "gpgv: " + run.error()));
  }
  // Both signs are required: a zero exit status and a VALIDSIG line, which arrives in the captured
  // output because --status-fd is 1.
  if (run->exit_status != 0 || run->out.find("[GNUPG:] VALIDSIG ") == std::string::npos) {
    return fail(failed("the file is not signed with the KestroIPT release key"));
  }
  return ok_status();
}

Status verify_download(const std::string& url, const fs::path& file, std::string_view public_key) {
  // The same test as in verify_signature, made here as well so that no request goes out when there
  // is no key to check with.
  if (public_key.empty()) return fail(failed("this build carries no release key"));
  auto client = HttpClient::create(Profile::Update);
  if (!client) return fail(failed(client.error()));
  std::string signature;
  long status = 0;
  // The callbacks leave their findings in status and signature, where the tests after the call can
  // tell a refused status or an oversized body from a transport error.
  StreamCallbacks callbacks{[&](const ResponseHead& head) {
                              status = head.status;
                              return status >= 200 && status <= 299;
                            },
                            [&](std::string_view chunk) {
                              signature.append(chunk);
                              return signature.size() <= kSignatureLimit;
                            }};
  auto head = client.value()->stream(Request{signature_url(url), {}, false, std::nullopt}, callbacks);
  // These tests run from the most specific reason to the least, so a refusal by a callback is not
  // reported as a plain fetch error. A status of 0 means no head arrived, and the stream's own
  // error is used.
  if (status != 0 && (status < 200 || status > 299)) {
    return fail(failed("no signature was published for this file (HTTP " + status_text(status) + ")"));
  }
  if (signature.size() > kSignatureLimit) return fail(failed("the signature is too large"));
  if (!head) return fail(failed("the signature could not be fetched: " + head.error()));
  return verify_signature(file, signature, public_key);
}

}  // namespace kestro::net
