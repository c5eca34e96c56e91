#include "disk/saving.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "disk/own_names.h"

namespace disk {

namespace fs = std::filesystem;

namespace {

// The mode a new file gets: 0666 less the file-creation mask, read from /proc,
// as setting the mask (the only other way to learn it) would change it for
// every thread, the journal's among them. Where it cannot be read, the file
// stays private.
mode_t newFileMode() {
    char status[4096];  // the mask is on its second line
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    const ssize_t n = fd < 0 ? -1 : ::read(fd, status, sizeof status - 1);
    if (fd >= 0) ::close(fd);
    if (n <= 0) return 0600;
    status[n] = 0;
    const char* mask = std::strstr(status, "\nUmask:");
    return mask ? 0666 & ~static_cast<mode_t>(std::strtoul(mask + 7, nullptr, 8)) : 0600;
}

bool hasExtendedAttributes(const fs::path& file, HostIo& io) { return io.attributeNamesSize(file.c_str()) > 0; }

// Makes the file's blocks room for size bytes without changing what it holds,
// so that writing them cannot run out of space half-way. Where the file system
// cannot reserve room, the write goes ahead and a failure puts the old bytes back.
void reserveRoom(const fs::path& target, std::size_t size, HostIo& io) {
    const int fd = io.open(target.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0) throw HostFileError{target.string() + ": cannot be written (" + systemReason() + ")"};
    const bool refused = io.reserve(fd, static_cast<off_t>(size)) != 0 && errno != EOPNOTSUPP && errno != ENOSYS;
    const std::string reason = systemReason();
    io.close(fd);
    if (refused) throw HostFileError{target.string() + ": no room for the new text (" + reason + ")"};
}

// Writes the text over the file's contents, keeping its inode: its links,
// owner and attributes stay.
void replaceContents(const fs::path& target, const TextParts& text, HostIo& io) {
    const int fd = io.open(target.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0) throw HostFileError{target.string() + ": cannot be written (" + systemReason() + ")"};
    try {
        for (const std::string_view part : text.parts) writeAll(io, fd, part, target);
        if (io.ftruncate(fd, static_cast<off_t>(text.size())) != 0 || io.fsync(fd) != 0)
            throw HostFileError{target.string() + ": cannot be written (" + systemReason() + ")"};
    } catch (const HostFileError&) {
        io.close(fd);
        throw;
    }
    if (io.close(fd) != 0) throw HostFileError{target.string() + ": cannot be written (" + systemReason() + ")"};
}

// Writes the text into the file itself once its room is secured; a write that
// fails half-way puts the old bytes back. The caller holds a complete copy of
// the text meanwhile.
void writeInPlace(const fs::path& target, const TextParts& text, HostIo& io) {
    const std::string old = readFile(io, target);
    reserveRoom(target, text.size(), io);
    try {
        replaceContents(target, text, io);
    } catch (const HostFileError& e) {
        try {
            replaceContents(target, {{old}}, io);
        } catch (const HostFileError&) {
            throw HostFileError{std::string(e.what()) + "; its old bytes could not be put back"};
        }
        throw;
    }
}

// Where a crash while writing in place leaves the complete copy: the first free
// rescue name, or where the copy is when no rescue name is free.
fs::path crashRescueName(const fs::path& name, const fs::path& copy) { return freeRescueName(name).value_or(copy); }

// Replaces (or creates) target with the text, as saveText describes.
void writeOver(const fs::path& target, const fs::path& name, const TextParts& text, HostIo& io) {
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    TempFile copy(io, tempPatternBeside(target));
    for (const std::string_view part : text.parts) copy.write(part);
    const bool keepsOwner = !exists || copy.chown(old.st_uid, old.st_gid);
    copy.finish(exists ? old.st_mode & 07777 : newFileMode());
    if (!exists || (keepsOwner && old.st_nlink == 1 && !hasExtendedAttributes(target, io))) {
        copy.renameTo(target);
        return;
    }
    copy.keepOnCrashAs(crashRescueName(name, copy.path()));  // the complete copy outlives a crash half-way
    writeInPlace(target, text, io);
}

// Writes the text to a new file from a mkstemp pattern and returns its name.
fs::path keepInNewFile(const fs::path& pattern, const std::string& text, HostIo& io) {
    TempFile kept(io, pattern);
    kept.write(text);
    kept.finish(0600);
    kept.keep();
    return kept.path();
}

}  // namespace

fs::path stateDirectory() {
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return fs::path(state) / "ched";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "ched";
    return {};
}

namespace {

// Keeps the text in the first of NAME.save, NAME.save.1, ... that does not exist
// yet, never in place of an earlier rescue; nothing when no such name is free.
std::optional<fs::path> keepBeside(const fs::path& name, const std::string& text, HostIo& io) {
    const std::vector<fs::path> names = rescueNames(name);
    if (names.empty()) return std::nullopt;
    TempFile copy(io, tempPatternBeside(name));
    copy.write(text);
    copy.finish(0600);
    for (const fs::path& rescue : names)
        if (copy.renameToNew(rescue)) return rescue;
    return std::nullopt;
}

}  // namespace

fs::path rescueText(const fs::path& name, const std::string& text, HostIo& io) {
    try {
        if (const std::optional<fs::path> beside = keepBeside(name, text, io)) return *beside;
    } catch (const HostFileError&) {}
    const std::string base = fittingName(name.filename().string(), ".save-XXXXXX");
    std::error_code ec;
    if (const fs::path state = stateDirectory();
        !state.empty() && (fs::create_directories(state, ec), fs::is_directory(state, ec))) {
        try {
            return keepInNewFile(state / base, text, io);
        } catch (const HostFileError&) {}
    }
    try {
        return keepInNewFile(fs::temp_directory_path(ec) / base, text, io);
    } catch (const HostFileError& e) {
        throw HostFileError{name.string() + ": the text could not be kept anywhere (" + e.what() + ")"};
    }
}

// Brings the session's rescue up to date, when it has one that still holds
// what the session put there; false when it has none such.
bool SessionRescue::updated(const std::string& text, HostIo& io) const {
    std::error_code ec;
    if (path_.empty() || !fs::is_regular_file(path_, ec)) return false;
    try {
        const std::string now = readFile(io, path_);
        if (now.size() != keptSize_ || std::hash<std::string>{}(now) != keptHash_) return false;
        if (now == text) return true;
        TempFile copy(io, tempPatternBeside(path_));
        copy.write(text);
        copy.finish(0600);
        copy.renameTo(path_);
        return true;
    } catch (const HostFileError&) {  // a new rescue then, as the first time
        return false;
    }
}

fs::path SessionRescue::keep(const fs::path& name, const std::string& text, HostIo& io) {
    if (!updated(text, io)) path_ = rescueText(name, text, io);
    keptSize_ = text.size();
    keptHash_ = std::hash<std::string>{}(text);
    return path_;
}

SaveOutcome saveText(const OpenedFile& file, const TextParts& text, HostIo& io, SessionRescue& rescue,
                     const FileIdentity& expected) {
    std::string reason = file.readOnly;
    const FileIdentity now = identityOf(file.target);
    if (reason.empty() && now.exists && !now.sameAccess(expected))
        reason = "its owner or permissions changed since it was opened";
    if (reason.empty() && now.exists && !(now == expected)) reason = "another program changed it since it was opened";
    if (reason.empty()) {
        try {
            writeOver(file.target, file.name, text, io);
            return {true, file.target, {}};
        } catch (const HostFileError& e) { reason = e.what(); }
    }
    return {false, rescue.keep(file.name, text.joined(), io), reason};
}

}  // namespace disk
