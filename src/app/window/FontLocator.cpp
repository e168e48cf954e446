/*
 * Picks the regular and bold font files by trying sources in a fixed order and stopping at the
 * first that applies. The one-argument Find supplies the real environment value and folder list to
 * the three-argument one, which does the choosing and reads no global state except the files
 * themselves. Failures leave as WindowError.
 */
#include "app/window/FontLocator.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "app/window/WindowError.h"

namespace app {

namespace {

constexpr const char* REGULAR = "DejaVuSans.ttf";
constexpr const char* BOLD = "DejaVuSans-Bold.ttf";

// The regular-file test keeps out folders, which some platforms let a stream open; opening the
// file then tests the access rights.
bool Readable(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) &&
           std::ifstream(file, std::ios::binary).good();
}

FontFiles OneFont(const std::filesystem::path& file, const std::string& source) {
    if (!Readable(file))
        throw WindowError(source + " names " + file.string() +
                          ", which is not a readable font file");
    return {file, file};
}

}  // namespace

const std::vector<std::filesystem::path>& FontLocator::SystemFolders() {
    static const std::vector<std::filesystem::path> folders = {
        "/usr/share/fonts/truetype/dejavu",  // Debian, Ubuntu (fonts-dejavu-core)
        "/usr/share/fonts/dejavu",           // Fedora, Arch
        "/usr/share/fonts/TTF",
        "/usr/local/share/fonts",
    };
    return folders;
}

FontFiles FontLocator::Find(const std::filesystem::path& setting, const char* environmentValue,
                            const std::vector<std::filesystem::path>& systemFolders) {
    if (!setting.empty())
        return OneFont(setting, "--font");
    // A variable that is set but empty counts as unset, so the search goes on to the folders.
    if (environmentValue && *environmentValue)
        return OneFont(environmentValue, "MINTPRESS_FONT");
    std::string tried;
    for (auto& folder : systemFolders) {
        const auto regular = folder / REGULAR;
        if (Readable(regular)) {
            const auto bold = folder / BOLD;
            // The regular file alone decides whether a folder is taken; without a bold one beside
            // it, regular serves for both.
            return {regular, Readable(bold) ? bold : regular};
        }
        tried += "\n  " + regular.string();
    }
    throw WindowError("no font found; looked for" + tried +
                      "\ninstall fonts-dejavu-core, or name a .ttf file with --font FILE or "
                      "MINTPRESS_FONT=FILE");
}

FontFiles FontLocator::Find(const std::filesystem::path& setting) {
    return Find(setting, std::getenv("MINTPRESS_FONT"), SystemFolders());
}

}  // namespace app
