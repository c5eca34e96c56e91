#include "disk/stale_temporaries.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "disk/own_names.h"
#include "disk/saving.h"

namespace disk {

namespace fs = std::filesystem;

namespace {

// The names of the temporaries beside file: its pattern with any six characters for the X's.
std::vector<fs::path> temporariesBeside(const fs::path& file) {
    const fs::path pattern = tempPatternBeside(file);
    const std::string whole = pattern.filename().string(), stem = whole.substr(0, whole.size() - 6);
    std::vector<fs::path> found;
    const fs::path dir = pattern.parent_path().empty() ? fs::path(".") : pattern.parent_path();
    forEachNameIn(dir, [&](std::string_view name) {
        if (name.size() == whole.size() && name.starts_with(stem)) found.push_back(dir / name);
    });
    return found;
}

// The bytes of the open file, or nothing when they cannot be read.
std::optional<std::string> contentsOf(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Whether the text is the file's as it is now, or one of its rescues'.
bool keptElsewhere(const std::string& text, const OpenedFile& opened, HostIo& io) {
    std::vector<fs::path> copies = rescuesOf(opened.name);
    copies.push_back(opened.target);
    return std::any_of(copies.begin(), copies.end(), [&](const fs::path& copy) {
        std::error_code ec;
        if (fs::file_size(copy, ec) != text.size() || ec) return false;
        try {
            return readFile(io, copy) == text;
        } catch (const HostFileError&) { return false; }
    });
}

// Clears one temporary, unless a live session holds it; its text, when it is
// nowhere else, goes to a rescue first. Returns the rescue, if one was made.
std::optional<fs::path> clearOne(const fs::path& temporary, const OpenedFile& opened, HostIo& io) {
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<fs::path> rescue;
    const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (ours && io.lockNow(fd) == 0) {
        const std::optional<std::string> text = contentsOf(fd);
        try {
            if (text && !text->empty() && !keptElsewhere(*text, opened, io))
                rescue = rescueText(opened.name, *text, io);
            if (text) ::unlink(temporary.c_str());
        } catch (const HostFileError&) {  // kept where it is: nowhere else would take it
        }
    }
    ::close(fd);
    return rescue;
}

}  // namespace

std::vector<fs::path> clearStaleTemporaries(const OpenedFile& opened, HostIo& io) {
    std::vector<fs::path> temporaries = temporariesBeside(opened.target);
    std::error_code ec;
    if (fs::weakly_canonical(fs::absolute(opened.name).parent_path(), ec) != opened.target.parent_path())
        for (const fs::path& beside : temporariesBeside(opened.name)) temporaries.push_back(beside);
    std::vector<fs::path> rescues;
    for (const fs::path& temporary : temporaries)
        if (const std::optional<fs::path> rescue = clearOne(temporary, opened, io)) rescues.push_back(*rescue);
    return rescues;
}

}  // namespace disk
