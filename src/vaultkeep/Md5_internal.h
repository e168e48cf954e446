#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vaultkeep::detail {

// MD5 (RFC 1321) in plain C++, for targets without OpenSSL (the wasm build). Natively the
// store uses OpenSSL's; the tests hold the two to the same digests.
std::array<uint8_t, 16> Md5(std::string_view bytes);

}  // namespace vaultkeep::detail
