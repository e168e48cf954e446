#include "vaultkeep/VaultkeepConfig.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/ConfigFields.h"

namespace vaultkeep {

// The game reads the same keys through the same reader: a product file that one takes and
// the other refuses would leave the tool unable to open the game's store.
VaultkeepConfig VaultkeepConfig::FromProductText(const std::string& text,
                                                 const std::string& source) {
    const nlohmann::json root = engine::ParseConfigJson(text, source);
    const auto section = engine::ConfigSection(root, source).RequireSection("vaultkeep");
    section.OnlyFields({"key1", "key2"});
    return {section.Required<int32_t>("key1"), section.Required<int32_t>("key2")};
}

VaultkeepConfig VaultkeepConfig::FromProductFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in || std::filesystem::is_directory(file))
        throw engine::ConfigError(file.string() + ": cannot read the file");
    std::ostringstream text;
    text << in.rdbuf();
    return FromProductText(text.str(), file.string());
}

}  // namespace vaultkeep
