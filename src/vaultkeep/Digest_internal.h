#pragma once

#include <string>
#include <string_view>

namespace vaultkeep::detail {

// MD5 of the bytes, as 32 lowercase hex digits. The store's texts are UTF-8, so this is the
// digest of their UTF-8 form.
std::string GetMd5Hash(std::string_view bytes);

}  // namespace vaultkeep::detail
