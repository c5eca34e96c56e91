#include "journal/journal_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>

#include "disk/host_io.h"

namespace journal {

namespace fs = std::filesystem;

namespace {

// Keys typed together go to the disk together: a write at most this long after a key.
constexpr auto gatherTime = std::chrono::milliseconds(300);

void makePrivateDirectory(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::permissions(dir, fs::perms::owner_all, ec);
    if (!fs::is_directory(dir, ec)) throw disk::HostFileError{"cannot make " + dir.string()};
}

}  // namespace

JournalWriter::JournalWriter(fs::path path, JournalHeader header, bool continuing)
    : path_(std::move(path)), header_(continuing ? std::string() : encodeHeader(header)) {
    try {
        makePrivateDirectory(path_.parent_path());
        fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) throw disk::HostFileError{"cannot write " + path_.string() + " (" + disk::systemReason() + ")"};
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
            throw disk::HostFileError{path_.string() + " is in use by another ched"};
        if (!continuing && ::ftruncate(fd_, 0) != 0) throw disk::HostFileError{"cannot empty " + path_.string()};
    } catch (const disk::HostFileError& e) {
        trouble_ = e.message;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;  // not ours: never written, never removed
    }
    flusher_ = std::thread([this] { flushLater(); });
}

bool journalInUse(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool inUse = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return inUse;
}

JournalWriter::~JournalWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    flusher_.join();
    if (fd_ < 0) return;
    ::close(fd_);
    std::error_code ec;
    if (!header_.empty()) fs::remove(path_, ec);  // no key came (a file the editor refused): nothing to keep
}

void JournalWriter::record(launch::KeyEvent event, std::uint16_t key) {
    {
        const std::lock_guard lock(mutex_);
        pending_.emplace_back(event, key);
        if (pending_.size() > 1) return;
    }
    wake_.notify_one();
}

void JournalWriter::flush() {
    std::unique_lock lock(mutex_);
    write(lock);
}

void JournalWriter::discard() {
    const std::lock_guard writing(writeMutex_);
    const std::lock_guard lock(mutex_);
    pending_.clear();
    discarded_ = true;
    std::error_code ec;
    if (fd_ >= 0) fs::remove(path_, ec);
}

std::string JournalWriter::trouble() const {
    const std::lock_guard lock(mutex_);
    return trouble_;
}

// The flusher thread: waits for keys, gathers those that follow, writes them.
void JournalWriter::flushLater() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        wake_.wait_for(lock, gatherTime, [this] { return stopping_; });
        write(lock);
    }
    write(lock);
}

// Writes the pending events, the lock let go meanwhile so that keys go on arriving.
void JournalWriter::write(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    const std::lock_guard writing(writeMutex_);  // one write at a time, in the order the keys came
    lock.lock();
    if (pending_.empty() || discarded_ || !trouble_.empty()) return;
    std::string bytes = header_ + encodeEvents(pending_);
    pending_.clear();
    header_.clear();
    lock.unlock();
    std::string failure;
    try {
        append(bytes);
    } catch (const disk::HostFileError& e) {
        failure = e.message;
    }
    lock.lock();
    if (!failure.empty() && trouble_.empty()) trouble_ = failure;
}

void JournalWriter::append(const std::string& bytes) {
    disk::writeAll(disk::systemIo(), fd_, bytes, path_);
    if (::fdatasync(fd_) != 0)
        throw disk::HostFileError{"cannot sync " + path_.string() + " (" + disk::systemReason() + ")"};
}

}  // namespace journal
