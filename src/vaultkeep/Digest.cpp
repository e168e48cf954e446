#include "vaultkeep/Digest_internal.h"

#include <stdexcept>

#include "vaultkeep/Md5_internal.h"

#ifdef __EMSCRIPTEN__
// No OpenSSL for wasm: the store's own MD5.
#define VAULTKEEP_OWN_MD5 1
#else
#include <openssl/evp.h>
#endif

namespace vaultkeep::detail {

namespace {

std::string Hex(const unsigned char* digest) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 0xF];
    }
    return out;
}

#ifndef VAULTKEEP_OWN_MD5

// Fetching the algorithm and making a context cost more than hashing a short row, and the
// store hashes a row on every get; both are kept per thread.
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

#ifdef VAULTKEEP_OWN_MD5
std::string GetMd5Hash(std::string_view bytes) {
    return Hex(Md5(bytes).data());
}
#else
std::string GetMd5Hash(std::string_view bytes) {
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

}  // namespace vaultkeep::detail
