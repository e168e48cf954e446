#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "vaultkeep/Vaultkeep.h"
#include "vaultkeep/Vaultkeep_internal.h"

namespace vaultkeep::testing {

// The keys the tests use unless a test names others; their masks stay clear of the
// surrogate range.
inline constexpr VaultkeepConfig TEST_KEYS{48271, 16807};
// Every mask of the content key lies in the surrogate range: each ASCII unit of the bank
// text becomes an unpaired surrogate once scrambled.
inline constexpr VaultkeepConfig SURROGATE_KEYS{0xD800, 0xD800};

// Names a test instance after its key pair.
inline std::string KeyPairName(const ::testing::TestParamInfo<VaultkeepConfig>& info) {
    std::string name =
        "key1_" + std::to_string(info.param.key1) + "_key2_" + std::to_string(info.param.key2);
    for (char& c : name)
        if (c == '-')
            c = 'm';
    return name;
}

inline std::filesystem::path FreshFolder(const std::string& tag) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    auto path = std::filesystem::temp_directory_path() /
                ("mintpress-" + tag + "-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

// A fresh process's store: empty in-memory preferences, a data folder of its own, the
// bank not yet loaded.
class VaultkeepTest : public ::testing::Test {
  protected:
    VaultkeepTest() : dataDir(FreshFolder("vk")) {
        engine::Application::SetPersistentDataPath(dataDir);
        Vaultkeep::Configure(TEST_KEYS);
        detail::ResetStore();
    }
    ~VaultkeepTest() override { std::filesystem::remove_all(dataDir); }

    // What a new process sees: the same preference records, a bank not yet loaded.
    static void Restart() { detail::ResetStore(); }

    static const detail::KeyBank& Bank() { return detail::State().keyBank; }
    static bool Loaded() { return detail::State().firstRegLoad; }

    // Rows 0 .. lastIndex as (name, text).
    static std::vector<std::pair<std::string, std::string>> Rows() {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int32_t i = 0; i <= Bank().LastIndex(); ++i)
            rows.emplace_back(Bank().At(i).name, Bank().At(i).text);
        return rows;
    }
    static std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (auto& [name, text] : Rows())
            names.push_back(name);
        return names;
    }

    // Puts a row straight into the bank, as an outside edit of the stored data would.
    static void EditRow(const std::string& name, const std::string& text) {
        detail::State().keyBank.Set(name, text);
    }

    std::filesystem::path Saves() const { return dataDir / "Saves"; }

    engine::ScopedMemoryPrefs prefs;
    engine::LogCapture log;
    std::filesystem::path dataDir;
};

}  // namespace vaultkeep::testing
