#pragma once
// The host's file operations. Every call is checked: a failure throws a
// HostFileError that names the file and says why. The system calls go through
// one small interface so that a test can make any of them fail on demand.
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace disk {

// Thrown with a one-line message a person understands (what()): the host's
// failures, all of one kind, which main catches last of all.
struct HostFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The system calls the host makes on files; each answers as POSIX does.
class HostIo {
public:
    virtual ~HostIo() = default;
    virtual int open(const char* path, int flags, mode_t mode);
    virtual int mkstemp(char* pattern);
    virtual ssize_t read(int fd, void* bytes, std::size_t n);
    virtual ssize_t write(int fd, const void* bytes, std::size_t n);
    virtual int fsync(int fd);
    virtual int close(int fd);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int ftruncate(int fd, off_t length);
    virtual int rename(const char* from, const char* to);
    // rename, but only where no file has the name `to` yet (EEXIST where one has).
    virtual int renameNoReplace(const char* from, const char* to);
    // Makes room on the disk for the first `length` bytes, the file's size kept.
    virtual int reserve(int fd, off_t length);
    // The size of the file's extended attributes' names (listxattr).
    virtual ssize_t attributeNamesSize(const char* path);
    // flock, without waiting.
    virtual int lockNow(int fd);
};

// The real system.
HostIo& systemIo();

// The whole contents of a file.
std::string readFile(HostIo& io, const std::filesystem::path& file);

// A file of ours under construction: created beside its final name (or where
// the pattern says), removed again unless it is renamed into place. It is
// locked (flock) while this object lives: a file of ours not locked was left
// by a session that is gone.
class TempFile {
public:
    // Creates the file from a mkstemp pattern ("...XXXXXX"), mode 0600.
    TempFile(HostIo& io, const std::filesystem::path& pattern);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    void write(std::string_view bytes);
    // Gives the file an owner and group; false when the system refuses.
    bool chown(uid_t owner, gid_t group);
    // Sets the mode, flushes the file to the disk and closes it.
    void finish(mode_t mode);
    // Moves the finished file to its final name; it is ours no more.
    void renameTo(const std::filesystem::path& target);
    // The same, but only where no file has target's name yet; false when one has.
    bool renameToNew(const std::filesystem::path& target);
    // Leaves the finished file where it is, as a file of the user's.
    void keep() { placed_ = true; }
    // Should the program crash, the file is moved to keepAs instead of removed.
    void keepOnCrashAs(const std::filesystem::path& keepAs);
    const std::filesystem::path& path() const { return path_; }

private:
    HostIo& io_;
    std::filesystem::path path_;
    int fd_ = -1;
    bool placed_ = false;
    int cleanupSlot_ = -1;  // removed by a crash too
    int lockFd_ = -1;       // holds the lock after the file is closed
};

// Writes all of bytes through fd, going on after interruptions and short writes.
void writeAll(HostIo& io, int fd, std::string_view bytes, const std::filesystem::path& file);

// Flushes a directory's entries (a rename in it) to the disk, where the system can.
void syncDirectory(const std::filesystem::path& dir);

// What errno says, for messages.
std::string systemReason();

}  // namespace disk
