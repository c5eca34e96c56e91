/*
 * Stages the text in a fresh temporary directory for the editor. The directory and the file are
 * registered with crashCleanup, so both are removed even after a crash.
 */
#include "files/staging.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "files/signal_guard.h"

namespace app {

namespace fs = std::filesystem;

namespace {

void writeStaged(const fs::path& file, const std::string& bytes, HostIo& io) {
    // O_EXCL refuses any file already there, and 0600 leaves the copy to its owner alone.
    const int fd = io.open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw HostFileError{"cannot copy the text for the editor (" + systemReason() + ")"};
    try {
        writeAll(io, fd, bytes, file);
    } catch (const HostFileError& e) {
        io.close(fd);
        throw HostFileError{"cannot copy the text for the editor (" + e.message + ")"};
    }
    if (io.close(fd) != 0) throw HostFileError{"cannot copy the text for the editor (" + systemReason() + ")"};
    if (readFile(io, file) != bytes) throw HostFileError{"the copy of the text for the editor came out different"};
}

}  // namespace

StagingDir::OwnDirectory::OwnDirectory() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "ched-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the string in place, so pattern is a writable copy.
    if (!::mkdtemp(pattern.data())) throw HostFileError{"cannot make a directory for the editor (" + systemReason() + ")"};
    path = pattern;
    dirSlot = crashCleanup::add(path);
}

StagingDir::OwnDirectory::~OwnDirectory() {
    std::error_code ec;
    fs::remove_all(path, ec);
    crashCleanup::remove(fileSlot);
    crashCleanup::remove(dirSlot);
}

StagingDir::StagingDir(const std::string& fileName, const std::string& bytes, bool exists, HostIo& io) {
    // dir_ is made before this body runs, so a missing file still gets an empty directory; the
    // file slot is taken before writing, so a partial copy is covered too.
    if (!exists) return;
    dir_.fileSlot = crashCleanup::add(dir_.path / fileName);
    writeStaged(dir_.path / fileName, bytes, io);
}

}  // namespace app
