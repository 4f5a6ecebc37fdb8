// The cipher of the interface's stored rows: AES-256-CBC in the OpenSSL
// passphrase format ("Salted__", an 8-byte salt, the ciphertext; key and IV
// from EVP_BytesToKey with MD5 and one round), as Base64 text. Rows the core
// writes read back with the interface's code and the other way round.
#pragma once

#include <string>
#include <string_view>

#include "core/common/result.h"

namespace kestro::guide {

Result<std::string> encipher_for_storage(std::string_view plain, std::string_view passphrase);
Result<std::string> decipher_from_storage(std::string_view base64, std::string_view passphrase);

}  // namespace kestro::guide
