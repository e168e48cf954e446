/*
 * Compares MD5 hex digests from two routes, the raw bytes of Md5 spelled out by OwnMd5 and the
 * ready text of GetMd5Hash, with digests known beforehand. Outside Emscripten builds a second test
 * takes its expected values from OpenSSL and also covers Md5Hex. Both routes must agree on the
 * same bytes, because rows and images are checked by comparing such texts.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "vaultkeep/Digest_internal.h"
#include "vaultkeep/Md5_internal.h"

#ifndef __EMSCRIPTEN__
#include <openssl/evp.h>
#endif

namespace vaultkeep::detail {
namespace {

// The high nibble goes first, so byte 0xd4 becomes "d4" and the result compares directly with
// lowercase hex.
std::string OwnMd5(const std::string& bytes) {
    std::string out;
    for (uint8_t b : Md5(bytes)) {
        out += "0123456789abcdef"[b >> 4];
        out += "0123456789abcdef"[b & 0xF];
    }
    return out;
}

TEST(DigestTest, TheKnownDigests) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890"
         "1234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [bytes, digest] : cases) {
        EXPECT_EQ(OwnMd5(bytes), digest) << bytes;
        EXPECT_EQ(GetMd5Hash(bytes), digest) << bytes;
    }
}

#ifndef __EMSCRIPTEN__
std::string OpenSslMd5(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which does not compile
    // in a function returning a string.
    EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr), 1);
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += "0123456789abcdef"[digest[i] >> 4];
        out += "0123456789abcdef"[digest[i] & 0xF];
    }
    return out;
}

// The store's own MD5 takes short texts and OpenSSL's the long ones: both against OpenSSL at
// every length across the padding's block boundaries and the switch between them, random
// bytes, UTF-8 and zero bytes included.
TEST(DigestTest, OwnAndStoreDigestsEqualOpenSslsOnACorpus) {
    // The fixed seed gives the same bytes on each run, so a failing length can be reproduced.
    std::mt19937 random(1321);
    for (size_t length = 0; length <= 1100; ++length) {
        std::string bytes(length, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        const std::string expected = OpenSslMd5(bytes);
        ASSERT_EQ(OwnMd5(bytes), expected) << length;
        ASSERT_EQ(GetMd5Hash(bytes), expected) << length;
        ASSERT_EQ(std::string(View(Md5Hex(bytes))), expected) << length;
    }
    // 1 << 20 bytes is a whole number of 64-byte blocks, so the padding needs a block of its own.
    const std::string big(1 << 20, '\xA7');
    EXPECT_EQ(OwnMd5(big), OpenSslMd5(big));
    EXPECT_EQ(GetMd5Hash(big), OpenSslMd5(big));
    EXPECT_EQ(GetMd5Hash("Money<¦§¦>{\"data\":5}"), OpenSslMd5("Money<¦§¦>{\"data\":5}"));
}
#endif

}  // namespace
}  // namespace vaultkeep::detail
