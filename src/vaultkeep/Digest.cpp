#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

#include "vaultkeep/Digest_internal.h"

namespace vaultkeep::detail {

namespace {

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

}  // namespace

std::string GetMd5Hash(std::string_view bytes) {
    thread_local Md5Context md5;
    unsigned char digest[16];
    unsigned int length = 0;
    if (EVP_DigestInit_ex(md5.ctx, md5.md, nullptr) != 1 ||
        EVP_DigestUpdate(md5.ctx, bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(md5.ctx, digest, &length) != 1)
        throw std::runtime_error("MD5 digest failed");
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
        out[2 * i] = HEX[digest[i] >> 4];
        out[2 * i + 1] = HEX[digest[i] & 0xF];
    }
    return out;
}

}  // namespace vaultkeep::detail
