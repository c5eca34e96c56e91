#pragma once
// A private directory that serves as the editor's drive C while it runs. The
// text is written there and read back, so that the editor never starts on a
// copy that is not exactly the text.
#include <filesystem>
#include <string>

#include "files/host_io.h"

namespace app {

class StagingDir {
public:
    // Makes the directory in the temporary directory and, when the file exists,
    // puts the bytes there under fileName. Throws a HostFileError on any failure.
    StagingDir(const std::string& fileName, const std::string& bytes, bool exists, HostIo& io);

    const std::filesystem::path& path() const { return dir_.path; }

private:
    // Removed with what is in it when the staging ends, and by a crash too.
    struct OwnDirectory {
        OwnDirectory();
        ~OwnDirectory();
        OwnDirectory(const OwnDirectory&) = delete;
        OwnDirectory& operator=(const OwnDirectory&) = delete;
        std::filesystem::path path;
        int dirSlot = -1, fileSlot = -1;
    } dir_;
};

}  // namespace app
