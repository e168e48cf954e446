#include "vaultkeep/Digest_internal.h"

#include <stdexcept>

#include "vaultkeep/Md5_internal.h"

#ifndef __EMSCRIPTEN__
#include <openssl/evp.h>
#endif

namespace vaultkeep::detail {

namespace {

Md5Text Hex(const unsigned char* digest) {
    static constexpr char HEX[] = "0123456789abcdef";
    Md5Text out;
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 0xF];
    }
    return out;
}

#ifndef __EMSCRIPTEN__

// Below this many bytes the store's own MD5 is faster than OpenSSL's, whose calls cost
// more than the few blocks of a row; above it OpenSSL's assembly wins (the whole image).
constexpr size_t OWN_MD5_BELOW = 512;

// Fetching the algorithm and making a context cost more than hashing a short row; both
// are kept per thread.
struct Md5Context {
    Md5Context() : md(EVP_MD_fetch(nullptr, "MD5", nullptr)), ctx(EVP_MD_CTX_new()) {
        if (!md || !ctx)
            throw std::runtime_error("MD5 is not available from OpenSSL");
    }
    ~Md5Context() {
        EVP_MD_CTX_free(ctx);
        EVP_MD_free(md);
    }
    EVP_MD* md;
    EVP_MD_CTX* ctx;
};

#endif

}  // namespace

// No OpenSSL for wasm: there the store's own MD5 takes every length.
Md5Text Md5Hex(std::string_view bytes) {
#ifndef __EMSCRIPTEN__
    if (bytes.size() >= OWN_MD5_BELOW) {
        thread_local Md5Context md5;
        unsigned char digest[16];
        unsigned int length = 0;
        if (EVP_DigestInit_ex(md5.ctx, md5.md, nullptr) != 1 ||
            EVP_DigestUpdate(md5.ctx, bytes.data(), bytes.size()) != 1 ||
            EVP_DigestFinal_ex(md5.ctx, digest, &length) != 1)
            throw std::runtime_error("MD5 digest failed");
        return Hex(digest);
    }
#endif
    return Hex(Md5(bytes).data());
}

std::string GetMd5Hash(std::string_view bytes) {
    return std::string(View(Md5Hex(bytes)));
}

}  // namespace vaultkeep::detail
