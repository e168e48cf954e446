#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace services {

// Where the simulated services leave what they would have sent: one JSON line per event in
// <folder>/<service>.jsonl, appended at once. Closed (nothing written) until a folder is
// set, so tests and tools that never open it leave no files behind; nothing is written
// while the folder's parent (the data folder) is missing. Main thread only.
class ServiceOutbox {
  public:
    static void Open(const std::filesystem::path& folder);
    static void Close();
    static std::optional<std::filesystem::path> folder();

    // Appends one line to the service's file; a failing write is logged, not thrown.
    static void Append(const std::string& service, const nlohmann::json& line);
};

}  // namespace services
