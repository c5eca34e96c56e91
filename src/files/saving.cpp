/*
 * Saves edited text to its file or, failing that, somewhere else. saveText refuses a read-only or
 * changed file. writeOver writes a full copy beside the target and renames it over the file. When
 * renaming would lose the owner, links or extended attributes, it writes in place instead while
 * that copy waits as name.save. Any refusal or failure sends the text to rescueText.
 */
#include "files/saving.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace app {

namespace fs = std::filesystem;

namespace {

// The temporary file sits in the target's directory, so a rename onto the target stays on one file
// system; for notes.txt the pattern is .notes.txt.ched-XXXXXX.
fs::path tempPatternBeside(const fs::path& file) {
    std::string name = ".";  // built step by step, out of reach of a false -Wrestrict warning
    name += file.filename().string();
    name += ".ched-XXXXXX";
    return file.parent_path() / name;
}

mode_t newFileMode() {
    // umask can be read only by setting it, so it is restored at once; a mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool hasExtendedAttributes(const fs::path& file) {
    // With a size of 0 listxattr returns the list's length; -1, an error, counts as no attributes.
    const ssize_t size = ::listxattr(file.c_str(), nullptr, 0);
    return size > 0;
}

// Writes the text into the file itself, keeping its inode: its links, owner and
// attributes stay. The caller holds a complete copy meanwhile.
void writeInPlace(const fs::path& target, const std::string& text, HostIo& io) {
    const int fd = io.open(target.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0) throw HostFileError{target.string() + ": cannot be written (" + systemReason() + ")"};
    try {
        writeAll(io, fd, text, target);
        if (io.ftruncate(fd, static_cast<off_t>(text.size())) != 0 || io.fsync(fd) != 0)
            throw HostFileError{target.string() + ": cannot be written (" + systemReason() + ")"};
    } catch (const HostFileError&) {
        io.close(fd);
        throw;
    }
    if (io.close(fd) != 0) throw HostFileError{target.string() + ": cannot be written (" + systemReason() + ")"};
}

// Replaces (or creates) target with the text, as saveText describes.
void writeOver(const fs::path& target, const fs::path& name, const std::string& text, HostIo& io) {
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    TempFile copy(io, tempPatternBeside(target));
    copy.write(text);
    const bool keepsOwner = !exists || copy.chown(old.st_uid, old.st_gid);
    // 07777 keeps the permission bits with the set-id and sticky bits; a new file gets the umask's
    // default.
    copy.finish(exists ? old.st_mode & 07777 : newFileMode());
    // Renaming puts a new inode in place, so it is used only for a new file, or for one whose
    // owner was kept and which has a single link and no extended attributes.
    if (!exists || (keepsOwner && old.st_nlink == 1 && !hasExtendedAttributes(target))) {
        copy.renameTo(target);
        return;
    }
    copy.keepOnCrashAs(name.string() + ".save");  // the complete copy outlives a crash half-way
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
    // XDG_STATE_HOME comes first, then ~/.local/state; an empty result means neither is set, and
    // rescueText then skips this place.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) return fs::path(state) / "ched";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local" / "state" / "ched";
    return {};
}

// Tried in order until one works: name.save beside the file (notes.txt.save), then
// notes.txt.save-XXXXXX in the state directory, then the same in the temporary directory; only the
// last failure throws.
fs::path rescueText(const fs::path& name, const std::string& text, HostIo& io) {
    const fs::path beside = name.string() + ".save";
    try {
        TempFile copy(io, tempPatternBeside(beside));
        copy.write(text);
        copy.finish(0600);
        copy.renameTo(beside);
        return beside;
    } catch (const HostFileError&) {
    }
    const std::string base = name.filename().string() + ".save-XXXXXX";
    std::error_code ec;
    if (const fs::path state = stateDirectory(); !state.empty() && (fs::create_directories(state, ec), fs::is_directory(state, ec))) {
        try {
            return keepInNewFile(state / base, text, io);
        } catch (const HostFileError&) {
        }
    }
    try {
        return keepInNewFile(fs::temp_directory_path(ec) / base, text, io);
    } catch (const HostFileError& e) {
        throw HostFileError{name.string() + ": the text could not be kept anywhere (" + e.message + ")"};
    }
}

SaveOutcome saveText(const OpenedFile& file, const std::string& text, HostIo& io) {
    std::string reason = file.readOnly;
    const FileIdentity now = identityOf(file.target);
    // A file gone since it was opened is created anew rather than refused.
    if (reason.empty() && now.exists && !(now == file.identity)) reason = "another program changed it since it was opened";
    if (reason.empty()) {
        try {
            writeOver(file.target, file.name, text, io);
            return {true, file.target, {}};
        } catch (const HostFileError& e) {
            reason = e.message;
        }
    }
    return {false, rescueText(file.name, text, io), reason};
}

}  // namespace app
