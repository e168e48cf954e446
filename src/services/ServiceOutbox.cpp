#include "services/ServiceOutbox.h"

#include <fstream>
#include <system_error>

#include "engine/Log.h"

namespace services {

namespace {
std::optional<std::filesystem::path>& Folder() {
    static std::optional<std::filesystem::path> folder;
    return folder;
}
}  // namespace

void ServiceOutbox::Open(const std::filesystem::path& folder) {
    Folder() = folder;
}

void ServiceOutbox::Close() {
    Folder().reset();
}

std::optional<std::filesystem::path> ServiceOutbox::folder() {
    return Folder();
}

void ServiceOutbox::Append(const std::string& service, const nlohmann::json& line) {
    if (!Folder())
        return;
    // A data folder that is gone (a finished test run) is not brought back.
    std::error_code error;
    if (!std::filesystem::is_directory(Folder()->parent_path(), error))
        return;
    std::filesystem::create_directory(*Folder(), error);
    const auto file = *Folder() / (service + ".jsonl");
    std::ofstream out(file, std::ios::app | std::ios::binary);
    // Invalid UTF-8 in a value is replaced rather than losing the whole line.
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out.flush();
    if (!out)
        engine::Log::Warning("Could not append to the service outbox " + file.string());
}

}  // namespace services
