// The authenticity check of a downloaded update: a detached OpenPGP
// signature published beside the file, checked by gpgv against the release
// key alone (no user keyring is consulted).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/common/result.h"

namespace kestro::net {

// Every failure of the check starts with this.
inline constexpr std::string_view kSignatureFailure = "Signature check failed: ";

// "<address>.sig": the signature's address, placed before any query or
// fragment of the file's address.
std::string signature_url(std::string_view url);

// An ASCII-armoured OpenPGP block as its binary packets; binary input comes
// back as it is. Fails on broken armour.
Result<std::string> dearmor(std::string_view key);

// Checks `file` against `signature` (binary or armoured) with gpgv and the
// one key `public_key` (binary packets). Blocks: call from a worker.
Status verify_signature(const std::filesystem::path& file, std::string_view signature, std::string_view public_key);

// Fetches signature_url(url) and checks `file` with it.
Status verify_download(const std::string& url, const std::filesystem::path& file, std::string_view public_key);

}  // namespace kestro::net
