/*
 * Builds the OpenedFile for an edit: the name is resolved to the file it really is, whose stat
 * fields, bytes and any read-only reason are recorded. A missing target is accepted only in an
 * existing, writable directory, so a save can create it. A present target must be an ordinary
 * file.
 */
#include "disk/opened_file.h"

#include <unistd.h>

namespace disk {

namespace fs = std::filesystem;

namespace {

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

bool FileIdentity::operator==(const FileIdentity& o) const {
    return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
           sameTime(modified, o.modified) && sameTime(changed, o.changed) && sameAccess(o);
}

bool FileIdentity::sameAccess(const FileIdentity& o) const {
    return mode == o.mode && owner == o.owner && group == o.group;
}

FileIdentity identityOf(const fs::path& file) {
    struct stat st {};
    // A failed stat gives the default identity: exists is false and every field is zero.
    if (::stat(file.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, st.st_mode, st.st_uid, st.st_gid};
}

fs::path realTarget(const fs::path& name) {
    constexpr int maxLinks = 40;
    fs::path path = fs::absolute(name);
    std::error_code ec;
    for (int links = 0; links < maxLinks && fs::is_symlink(fs::symlink_status(path, ec)); ++links) {
        const fs::path link = fs::read_symlink(path, ec);
        // A relative link is read against the link's own directory: /a/b pointing to ../c gives
        // /a/../c, which weakly_canonical folds to /c.
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return fs::weakly_canonical(path, ec);
}

namespace {

bool writable(const fs::path& path) { return ::access(path.c_str(), W_OK) == 0; }

}  // namespace

std::string readOnlyReason(const fs::path& file) {
    struct stat st {};
    // 0222 covers the write bits of owner, group and others; only when all are clear is the file
    // called read-only.
    if (::stat(file.c_str(), &st) == 0 && (st.st_mode & 0222) == 0) return "it is read-only";
    if (!writable(file)) return "you may not write it";
    return {};
}

OpenedFile openForEditing(const fs::path& name, HostIo& io) {
    OpenedFile opened{name, realTarget(name), {}, {}, {}, {}};
    opened.readFrom = opened.target;
    const fs::path dir = opened.target.parent_path();
    const std::string shown = name.string();
    std::error_code ec;
    if (!fs::exists(opened.target, ec)) {
        if (!fs::is_directory(dir, ec)) throw HostFileError{shown + ": no such directory"};
        if (!writable(dir))
            throw HostFileError{shown + ": the directory cannot be written, so the file cannot be created"};
        return opened;
    }
    if (!fs::is_regular_file(opened.target, ec)) throw HostFileError{shown + ": not an ordinary file"};
    opened.identity = identityOf(opened.target);
    opened.bytes = readFile(io, opened.target);
    opened.readOnly = readOnlyReason(opened.target);
    // A read-only file is never saved over, so its directory goes unchecked; a writable one needs
    // a writable directory for the temporary that saving makes beside it.
    if (opened.readOnly.empty() && !writable(dir))
        throw HostFileError{shown + ": its directory cannot be written, so it cannot be saved safely"};
    return opened;
}

}  // namespace disk
