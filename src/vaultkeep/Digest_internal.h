#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vaultkeep::detail {

// An MD5 as 32 lowercase hex digits.
using Md5Text = std::array<char, 32>;

// MD5 of the bytes, as 32 lowercase hex digits. The store's texts are UTF-8, so this is the
// digest of their UTF-8 form.
std::string GetMd5Hash(std::string_view bytes);
// The same digits without a string to hold them, for a digest that is only compared or
// copied.
Md5Text Md5Hex(std::string_view bytes);

inline std::string_view View(const Md5Text& digest) {
    return {digest.data(), digest.size()};
}

}  // namespace vaultkeep::detail
