/*
 * Puts the POSIX calls behind HostIo and builds reading, writing and temporary-file replacement on
 * them. readFile and writeAll loop until done, retrying calls interrupted by a signal and turning
 * failures into HostFileError carrying the system's reason. TempFile makes a unique file from a
 * mkstemp pattern and registers it for crash cleanup; it is written, finished (mode, fsync, close)
 * and then renamed over the target or onto a new name. Its destructor unlinks the file unless a
 * rename placed it, and releases the lock descriptor, which stays open past finish.
 */
#include "disk/host_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "disk/signal_guard.h"

namespace disk {

namespace fs = std::filesystem;

int HostIo::open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int HostIo::mkstemp(char* pattern) { return ::mkstemp(pattern); }
ssize_t HostIo::read(int fd, void* bytes, std::size_t n) { return ::read(fd, bytes, n); }
ssize_t HostIo::write(int fd, const void* bytes, std::size_t n) { return ::write(fd, bytes, n); }
int HostIo::fsync(int fd) { return ::fsync(fd); }
int HostIo::close(int fd) { return ::close(fd); }
int HostIo::fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int HostIo::fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int HostIo::ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int HostIo::rename(const char* from, const char* to) { return ::rename(from, to); }
// With RENAME_NOREPLACE the rename fails with EEXIST instead of replacing an existing target.
int HostIo::renameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}
// FALLOC_FL_KEEP_SIZE reserves the blocks without changing the file's size.
int HostIo::reserve(int fd, off_t length) { return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length); }
// With no buffer, listxattr returns the size the attribute name list needs.
ssize_t HostIo::attributeNamesSize(const char* path) { return ::listxattr(path, nullptr, 0); }
// LOCK_NB makes flock return at once instead of waiting when another descriptor holds the lock.
int HostIo::lockNow(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB); }

HostIo& systemIo() {
    static HostIo io;
    return io;
}

// Reads errno, so it must run before any other call can change it.
std::string systemReason() { return std::strerror(errno); }

std::string readFile(HostIo& io, const fs::path& file) {
    const int fd = io.open(file.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) throw HostFileError{file.string() + ": cannot be read (" + systemReason() + ")"};
    std::string bytes;
    // Room for the whole file at once: grown by doubling, a big file's bytes would take up to twice their size.
    if (struct stat st{}; ::fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = io.read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // The reason is taken before close, which could change errno.
            const std::string reason = systemReason();
            io.close(fd);
            throw HostFileError{file.string() + ": cannot be read (" + reason + ")"};
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    io.close(fd);
    return bytes;
}

void writeAll(HostIo& io, int fd, std::string_view bytes, const fs::path& file) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = io.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write taking no bytes would loop forever, so it fails, with EIO giving the message
            // a reason.
            if (n == 0) errno = EIO;
            throw HostFileError{file.string() + ": cannot be written (" + systemReason() + ")"};
        }
        done += static_cast<std::size_t>(n);
    }
}

void syncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Without a directory descriptor, the sync is skipped.
    if (fd < 0) return;
    if (::fsync(fd) != 0) {}  // some file systems cannot sync a directory; the rename stands all the same
    ::close(fd);
}

TempFile::TempFile(HostIo& io, const fs::path& pattern) : io_(io) {
    std::string name = pattern.string();
    // mkstemp replaces the pattern's trailing X characters in the buffer itself, so name holds the
    // real path afterwards.
    fd_ = io_.mkstemp(name.data());
    if (fd_ < 0) throw HostFileError{pattern.parent_path().string() + ": cannot write there (" + systemReason() + ")"};
    path_ = name;
    // Registered so the temporary file is removed if the process dies before it is placed.
    cleanupSlot_ = crashCleanup::add(path_);
    // Held until the file is done with (a copy of the descriptor outlives
    // finish), so that the next ched on the file leaves this one alone.
    if (io_.lockNow(fd_) == 0) lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
}

TempFile::~TempFile() {
    if (fd_ >= 0) io_.close(fd_);
    // A file never placed by a rename is removed.
    if (!placed_) ::unlink(path_.c_str());
    if (lockFd_ >= 0) ::close(lockFd_);
    crashCleanup::remove(cleanupSlot_);
}

void TempFile::write(std::string_view bytes) { writeAll(io_, fd_, bytes, path_); }

bool TempFile::chown(uid_t owner, gid_t group) { return io_.fchown(fd_, owner, group) == 0; }

void TempFile::finish(mode_t mode) {
    if (io_.fchmod(fd_, mode) != 0 || io_.fsync(fd_) != 0)
        throw HostFileError{path_.string() + ": cannot be written (" + systemReason() + ")"};
    // fd_ is cleared before close, so the destructor does not close it again even when close
    // fails.
    const int fd = fd_;
    fd_ = -1;
    if (io_.close(fd) != 0) throw HostFileError{path_.string() + ": cannot be written (" + systemReason() + ")"};
}

void TempFile::keepOnCrashAs(const fs::path& keepAs) {
    crashCleanup::remove(cleanupSlot_);
    // Registered anew with keepAs, so a crash keeps the file under that name rather than deleting
    // it.
    cleanupSlot_ = crashCleanup::add(path_, keepAs);
}

void TempFile::renameTo(const fs::path& target) {
    if (io_.rename(path_.c_str(), target.c_str()) != 0)
        throw HostFileError{target.string() + ": cannot be replaced (" + systemReason() + ")"};
    placed_ = true;
    // Syncing the directory makes the rename itself survive a crash.
    syncDirectory(target.parent_path());
}

bool TempFile::renameToNew(const fs::path& target) {
    if (io_.renameNoReplace(path_.c_str(), target.c_str()) != 0) {
        // An existing target is not an error: the caller gets false and the temporary file stays
        // in place, still owned by this object.
        if (errno == EEXIST) return false;
        throw HostFileError{target.string() + ": cannot be written (" + systemReason() + ")"};
    }
    placed_ = true;
    syncDirectory(target.parent_path());
    return true;
}

}  // namespace disk
