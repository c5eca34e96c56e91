#include "journal/journal_writer.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "disk/host_io.h"
#include "disk/signal_guard.h"

namespace journal {

namespace fs = std::filesystem;

namespace {

// Keys go to the disk together: a sync at most this long after the first key
// it takes. Each key is in the file (the system's cache) before the next is
// read, which a killed ched never loses; the sync is for a machine that stops,
// and costs more than a key's own work, so at a typing pace one sync takes the
// keys of a second rather than of each pause.
constexpr auto gatherTime = std::chrono::seconds(1);

// A journal's lock: an abstract local socket named for the journal's path,
// which the system lets go of with the process however it ends and which
// leaves no file behind, so that the journal itself is made only when there
// is something to write. -1 when another process holds it; -2 where the
// system has no such sockets to give (the journal is then kept unlocked).
constexpr int lockInUse = -1, noLockToHave = -2;

int lockJournal(const fs::path& path) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a: the name must fit a socket address
    for (const char c : path.string()) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "ched-journal-%016llx",
                                     static_cast<unsigned long long>(hash));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return noLockToHave;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address),
               static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)) != 0) {
        const int why = errno;
        ::close(fd);
        return why == EADDRINUSE ? lockInUse : noLockToHave;
    }
    return fd;
}

void makePrivateDirectory(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::permissions(dir, fs::perms::owner_all, ec);
    if (!fs::is_directory(dir, ec)) throw disk::HostFileError{"cannot make " + dir.string()};
}

}  // namespace

JournalWriter::JournalWriter(fs::path path, const JournalHeader& header, bool continuing)
    : JournalWriter(
          std::move(path), [header] { return header; }, continuing) {}

JournalWriter::JournalWriter(fs::path path, std::function<JournalHeader()> header, bool continuing)
    : path_(std::move(path)),
      header_(continuing ? std::function<JournalHeader()>() : std::move(header)),
      holding_(!continuing) {
    try {
        makePrivateDirectory(path_.parent_path());
        lock_ = lockJournal(path_);
        if (lock_ == lockInUse) throw disk::HostFileError{path_.string() + " is in use by another ched"};
        ours_ = true;
        if (continuing) openFile(O_APPEND);
    } catch (const disk::HostFileError& e) {
        trouble_ = e.message;  // not ours: never written, never removed
    }
    if (!holding_) startSyncing();
}

// The journal's file, opened for writing: made anew, or taken up where it ends.
void JournalWriter::openFile(int mode) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | mode, 0600);
    if (fd_ < 0) throw disk::HostFileError{"cannot write " + path_.string() + " (" + disk::systemReason() + ")"};
}

void JournalWriter::startSyncing() {
    syncer_ = disk::startSignalFreeThread([this] { syncLater(); });
}

bool journalInUse(const fs::path& path) {
    const int lock = lockJournal(path);
    if (lock >= 0) ::close(lock);
    return lock == lockInUse;
}

JournalWriter::~JournalWriter() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (syncer_.joinable()) syncer_.join();
    if (fd_ >= 0) ::close(fd_);
    if (lock_ >= 0) ::close(lock_);
}

// The sync thread is woken by the first key after a sync only: it gathers the
// keys that follow for a moment anyway, and waking it at every key would cost
// two switches of thread per key.
void JournalWriter::record(launch::KeyEvent event, std::uint16_t key) {
    bool firstUnsynced = false;
    {
        const std::lock_guard lock(mutex_);
        if (holding_) {
            held_ += encodeEvents({{event, key}});
            return;
        }
        firstUnsynced = !unsynced_;
        writeHeader();
        append(encodeEvents({{event, key}}));
    }
    if (firstUnsynced) wake_.notify_one();
}

void JournalWriter::textChanged() {
    {
        const std::lock_guard lock(mutex_);
        if (!std::exchange(holding_, false)) return;
        if (!held_.empty()) {
            writeHeader();
            append(held_);
            held_.clear();
        }
    }
    startSyncing();
    wake_.notify_one();
}

// Writes the header the first time; then nothing.
void JournalWriter::writeHeader() {
    if (!header_) return;
    const JournalHeader header = header_();
    header_ = nullptr;
    encodeHeaderTo(header, [this](std::string_view part) { append(part); });
}

void JournalWriter::flush() {
    const std::lock_guard lock(mutex_);
    syncNow();
}

void JournalWriter::markSaving(const std::string& text) {
    const std::lock_guard lock(mutex_);
    if (header_) return;  // nothing written, no journal to mark
    append(encodeSaving(savingMarkOf(text)));
    syncNow();
}

void JournalWriter::discard() {
    const std::lock_guard lock(mutex_);
    discarded_ = true;
    std::error_code ec;
    if (ours_) fs::remove(path_, ec);
}

void JournalWriter::saved(const disk::FileIdentity& identity) {
    const std::lock_guard lock(mutex_);
    if (!ours_ || discarded_ || !trouble_.empty()) return;
    if (holding_) {  // nothing written yet: the header, when it is, names the file as saved
        header_ = [made = std::move(header_), identity] {
            JournalHeader header = made();
            header.identity = identity;
            return header;
        };
        return;
    }
    append(encodeSaved(identity));
    syncNow();
}

std::string JournalWriter::trouble() const {
    const std::lock_guard lock(mutex_);
    return trouble_;
}

// The sync thread: waits for written keys, gathers those that follow, syncs them.
void JournalWriter::syncLater() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        wake_.wait(lock, [this] { return stopping_ || unsynced_; });
        wake_.wait_for(lock, gatherTime, [this] { return stopping_; });
        sync(lock);
    }
    sync(lock);
}

// Writes bytes into the file, the mutex held; a failure is kept as the trouble.
void JournalWriter::append(std::string_view bytes) {
    if (bytes.empty() || !ours_ || discarded_ || !trouble_.empty()) return;
    try {
        if (fd_ < 0) openFile(O_TRUNC);
        disk::writeAll(disk::systemIo(), fd_, bytes, path_);
        unsynced_ = true;
    } catch (const disk::HostFileError& e) { trouble_ = e.message; }
}

// Syncs what was written, the lock let go meanwhile so that keys go on arriving.
void JournalWriter::sync(std::unique_lock<std::mutex>& lock) {
    if (!unsynced_ || fd_ < 0 || discarded_ || !trouble_.empty()) return;
    unsynced_ = false;
    const int fd = ::dup(fd_);  // its own descriptor: startAgain may replace the file meanwhile
    lock.unlock();
    const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
    const std::string reason = synced ? std::string() : disk::systemReason();
    if (fd >= 0) ::close(fd);
    lock.lock();
    if (!synced && trouble_.empty()) trouble_ = "cannot sync " + path_.string() + " (" + reason + ")";
}

// Syncs everything written so far before it returns, the mutex held: also what
// a sync of the thread's, begun earlier, may not have reached.
void JournalWriter::syncNow() {
    if (fd_ < 0 || discarded_ || !trouble_.empty()) return;
    unsynced_ = false;
    if (::fdatasync(fd_) != 0) trouble_ = "cannot sync " + path_.string() + " (" + disk::systemReason() + ")";
}

}  // namespace journal
