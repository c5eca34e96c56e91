#pragma once
// The real file behind `ched FILE`, as it was when editing began.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "disk/host_io.h"

namespace disk {

// What a file was, to tell whether another program changed it meanwhile. The
// inode change time catches what a restored modification time would hide, and
// a new owner or mode.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    bool operator==(const FileIdentity& other) const;
    bool sameAccess(const FileIdentity& other) const;  // owner, group and mode
};

FileIdentity identityOf(const std::filesystem::path& file);

struct OpenedFile {
    std::filesystem::path name;    // as the user gave it
    std::filesystem::path target;  // the file it really is: symbolic links followed, also dangling ones
    FileIdentity identity;         // the target when it was read
    std::string readOnly;          // why the text may not be saved over it; empty when it may
    std::string bytes;             // its contents
    // The file the bytes were read from: the target, but for a recovered
    // session's copy of a file the name pointed to then. Only that file's
    // later changes are merged with the user's.
    std::filesystem::path readFrom;
};

// Reads the file for editing, or refuses with a HostFileError: a name that is
// not an ordinary file or cannot be read, a file whose directory cannot be
// written, a new file whose directory does not exist or cannot be written. A
// file that may not be written is opened read-only.
OpenedFile openForEditing(const std::filesystem::path& name, HostIo& io);

// The file a name really is: its symbolic links followed, also when they dangle.
std::filesystem::path realTarget(const std::filesystem::path& name);

// Why the text may not be saved over the file, or nothing. Root may write any
// file, so a file without write permission counts as read-only for root too.
std::string readOnlyReason(const std::filesystem::path& file);

}  // namespace disk
