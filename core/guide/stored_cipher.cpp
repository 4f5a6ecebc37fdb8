/*
 * Enciphers and deciphers text under a passphrase, with run() doing the AES work in both
 * directions. Enciphering draws a salt, runs the cipher, puts the marker and the salt in front and
 * encodes the whole as Base64. Deciphering undoes these steps in reverse and takes the salt from
 * the data itself, so the passphrase is all a caller has to keep. Failures come back as a Result
 * with a message.
 */
#include "core/guide/stored_cipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace kestro::guide {

namespace {

constexpr std::string_view kMagic = "Salted__";
constexpr int kSaltLength = 8;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// AES-256-CBC over `in` with the key and IV the passphrase and salt give.
Result<std::string> run(std::string_view in, std::string_view passphrase, const unsigned char* salt, bool encrypt) {
  unsigned char key[32];
  unsigned char iv[16];
  // MD5 yields 16 bytes a time, so three chained digests fill the 32-byte key and the 16-byte IV.
  // The return value is the key length, or 0 on failure.
  if (EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), salt, bytes(passphrase), static_cast<int>(passphrase.size()), 1, key,
                     iv) != 32) {
    return fail("the key could not be derived");
  }
  const CipherContext context(EVP_CIPHER_CTX_new());
  if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1) {
    return fail("the cipher could not start");
  }
  // Leaves room for the padding, which adds 1 to 16 bytes: 16 bytes of input become 32, and empty
  // input becomes 16.
  std::string out(in.size() + 32, '\0');
  int written = 0;
  int last = 0;
  // The final call writes behind what the update wrote. When deciphering it also checks the
  // padding, which is where a wrong key usually shows.
  if (EVP_CipherUpdate(context.get(), bytes(out), &written, bytes(in), static_cast<int>(in.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), bytes(out) + written, &last) != 1) {
    return fail(encrypt ? "the data could not be enciphered" : "wrong passphrase or damaged data");
  }
  out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
  return out;
}

}  // namespace

Result<std::string> encipher_for_storage(std::string_view plain, std::string_view passphrase) {
  unsigned char salt[kSaltLength];
  // A new salt for each call makes equal texts encipher differently.
  if (RAND_bytes(salt, kSaltLength) != 1) return fail("no random salt");
  auto sealed = run(plain, passphrase, salt, true);
  if (!sealed) return sealed;
  std::string raw;
  raw.reserve(kMagic.size() + kSaltLength + sealed->size());
  raw.append(kMagic).append(reinterpret_cast<const char*>(salt), kSaltLength).append(sealed.value());
  // Four characters per three bytes, rounded up, plus the NUL that EVP_EncodeBlock writes: 32 raw
  // bytes need 45, and the resize below cuts that to 44.
  std::string text(4 * ((raw.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(bytes(text), bytes(raw), static_cast<int>(raw.size()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

Result<std::string> decipher_from_storage(std::string_view base64, std::string_view passphrase) {
  if (base64.size() % 4 != 0) return fail("not Base64 text");
  std::string raw(base64.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(bytes(raw), bytes(base64), static_cast<int>(base64.size()));
  if (length < 0) return fail("not Base64 text");
  // EVP_DecodeBlock counts the padding as zero bytes.
  std::size_t size = static_cast<std::size_t>(length);
  // For 44 characters ending in one "=", the decoder reports 33 bytes, of which 32 are data.
  if (base64.ends_with("=="))
    size -= 2;
  else if (base64.ends_with("="))
    size -= 1;
  raw.resize(size);
  // The length check must come first: the salt pointer and the substr below rely on these 16
  // bytes.
  if (raw.size() < kMagic.size() + kSaltLength || !std::string_view(raw).starts_with(kMagic)) {
    return fail("not in the salted format");
  }
  const std::string_view body = std::string_view(raw).substr(kMagic.size() + kSaltLength);
  return run(body, passphrase, bytes(raw) + kMagic.size(), false);
}

}  // namespace kestro::guide
