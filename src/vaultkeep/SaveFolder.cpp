/*
 * Turns a caller's save file name into a path under the save folder and does the file work on such
 * paths. A name is checked as written and again with links followed, and its last component is
 * lower-cased. Writing fills a hidden temporary beside the target, flushes it and renames it into
 * place; copying reads the whole source and then takes the same route. The write, copy and move
 * functions return false and fill in an error text when they fail.
 */
#include "vaultkeep/SaveFolder_internal.h"

#include <fcntl.h>
#include <locale.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Text.h"

namespace vaultkeep::detail {

namespace fs = std::filesystem;

namespace {

// Case mapping from the built-in C.UTF-8 tables, so it does not follow the user's locale.
locale_t InvariantLocale() {
    // Created on first use and shared by later calls. newlocale gives null where C.UTF-8 is not
    // available, and LowerCodePoint then leaves non-ASCII characters as they are.
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

char32_t LowerCodePoint(char32_t cp) {
    // ASCII is mapped by hand, so it works even without the locale.
    if (cp < 0x80)
        return cp >= 'A' && cp <= 'Z' ? cp - 'A' + 'a' : cp;
    locale_t locale = InvariantLocale();
    if (!locale)
        return cp;
    const wint_t lower = towlower_l(static_cast<wint_t>(cp), locale);
    return lower > 0 && lower <= 0x10FFFF ? static_cast<char32_t>(lower) : cp;
}

std::string LowerInvariant(std::string_view name) {
    std::u16string units = engine::FromUtf8(name);
    std::u16string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        // Case mapping needs whole code points, so a surrogate pair is joined first: D801 DC00
        // becomes 0x10000 + (1 << 10) + 0 = U+10400, whose lower case U+10428 is split below into
        // D801 DC28.
        const bool pair = cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() &&
                          units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (pair)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        // An unpaired surrogate has no lower case and passes through unchanged.
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            out += static_cast<char16_t>(cp);
            continue;
        }
        cp = LowerCodePoint(cp);
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return engine::ToUtf8(out);
}

bool Inside(const fs::path& path, const fs::path& folder) {
    // The comparison goes by path component, not by character: /x/Saves2 relative to /x/Saves is
    // ../Saves2 and so counts as outside.
    const fs::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

bool WriteAll(int fd, std::string_view bytes) {
    // write() may take only part of the bytes, so the loop goes on with the rest; a call
    // interrupted by a signal is simply repeated.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void SyncFolder(const fs::path& folder) {
    // A rename changes the folder's own data, so the folder is flushed as well for the new name to
    // survive a power loss. This is best effort: the file is already in place, and a failure is
    // not reported.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string SaveFolder() {
    return engine::Application::persistentDataPath() + "/Saves/";
}

std::string PathFileToLowerCase(std::string_view path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return LowerInvariant(path);
    std::string directory(path.substr(0, slash));
    return directory + "/" + LowerInvariant(path.substr(slash + 1));
}

std::string BackupPath(std::string_view path, std::string_view extension) {
    const size_t slash = path.rfind('/');
    const std::string_view directory =
        slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only dots in the last component count: with "bak", "a.b/save" gives "a.b/save.bak" and
    // "a/x.y.sav" gives "a/x.y.bak".
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    std::string out;
    if (slash != std::string_view::npos) {
        out = directory;
        out += '/';
    }
    out += name;
    out += '.';
    out += extension;
    return out;
}

std::optional<std::string> ResolveSaveFile(std::string_view fileName) {
    // "", "Levels/", "." and the like name a folder, and their backup a file ".bak".
    const std::string_view last = fileName.substr(fileName.rfind('/') + 1);
    // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole name is the last
    // component.
    if (last.empty() || last == "." || last == "..") {
        engine::Log::Error("<Vaultkeep Error>: the save file name \"" + std::string(fileName) +
                           "\" names no file; refused");
        return std::nullopt;
    }
    const fs::path name{std::string(fileName)};
    // Normalising first lets "a/../b" through as "b", while "a/../../b" becomes "../b" and is
    // refused.
    const fs::path normal = name.lexically_normal();
    bool outside =
        name.is_absolute() || name.has_root_name() || (!normal.empty() && *normal.begin() == "..");
    std::string path = PathFileToLowerCase(SaveFolder() + std::string(fileName));
    if (!outside) {
        // A link inside the save folder must not lead out of it either.
        std::error_code error;
        const fs::path folder = fs::weakly_canonical(SaveFolder(), error);
        // weakly_canonical follows links in the part of the path that exists and accepts a missing
        // tail, so a file not yet created can be checked too.
        const fs::path target = error ? fs::path() : fs::weakly_canonical(path, error);
        if (!error)
            outside = !Inside(target, folder);
    }
    if (outside) {
        engine::Log::Error("<Vaultkeep Error>: the save file name \"" + std::string(fileName) +
                           "\" resolves outside the save folder; refused");
        return std::nullopt;
    }
    return path;
}

bool IsFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    if (!IsFile(path))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    // An empty file sets failbit on the output stream only, so it still comes back as an empty
    // string and not as nullopt.
    bytes << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return std::move(bytes).str();
}

// A write killed between its temporary file and the rename leaves the temporary behind;
// the next write of the same file clears such leftovers so they cannot pile up.
void RemoveLeftoverTemporaries(const fs::path& folder, const std::string& hiddenPrefix) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The six extra characters are those mkstemp puts in place of XXXXXX: for "a.sav",
        // ".a.sav.Q1w2E3" matches and ".a.sav.old" does not.
        if (name.size() == hiddenPrefix.size() + 6 &&
            name.compare(0, hiddenPrefix.size(), hiddenPrefix) == 0 && it->is_regular_file(ec))
            fs::remove(it->path(), ec);
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    const std::string hiddenPrefix = "." + target.filename().string() + ".";
    std::string hidden = hiddenPrefix + "XXXXXX";
    // mkstemp writes the chosen name into this string. The temporary must share the target's
    // folder because rename cannot cross file systems.
    std::string temporary = (folder / hidden).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error =
            "cannot create a temporary file in " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    // The bytes must be on disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Kept because close() may overwrite errno.
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    // The chain stops at the first failure, so the rename runs only after a complete write and a
    // good close.
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::string("cannot write ") + path + ": " +
                std::strerror(written && closed ? errno : writeErrno);
        ::unlink(temporary.c_str());
        return false;
    }
    // By now this write's own temporary has been renamed away, so the search cannot match it.
    RemoveLeftoverTemporaries(folder, hiddenPrefix);
    SyncFolder(folder);
    return true;
}

bool CopyFileAtomically(const std::string& from, const std::string& to, std::string& error) {
    // The source is read in full before anything is written, so an unreadable one leaves the
    // target alone.
    const std::optional<std::string> bytes = ReadWholeFile(from);
    if (!bytes) {
        error = "cannot read " + from;
        return false;
    }
    return WriteFileAtomically(to, *bytes, error);
}

bool MoveFile(const std::string& from, const std::string& to, std::string& error) {
    std::error_code ec;
    // Replaces an existing target file; a move to another file system fails, as rename does not
    // copy.
    fs::rename(from, to, ec);
    if (ec) {
        error = "cannot move " + from + " to " + to + ": " + ec.message();
        return false;
    }
    SyncFolder(fs::path(to).parent_path());
    return true;
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    // The check keeps folders out, since fs::remove would also delete an empty one.
    if (IsFile(path))
        fs::remove(path, ec);
}

}  // namespace vaultkeep::detail
