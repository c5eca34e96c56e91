#include "journal/journal_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// A journal's lock: one byte of the journals' lock file, in the private state
// directory beside them, at a place named for the journal's path, held with
// a lock of its own open file, which the system lets go of with the process
// however it ends. Only the user can open that file (0600 in a directory
// 0700), so no other user's process can take or hold a lock of theirs, and a
// session leaves no file of its own behind: the journal itself is made only
// when there is something to write. -1 when another process holds it; -2
// where the system gives no such lock (the journal is then kept unlocked).
constexpr int lockInUse = -1, noLockToHave = -2;
constexpr char lockFileName[] = "journals.lock";

int lockJournal(const fs::path& path) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : path.string()) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    const fs::path lockFile = path.parent_path() / lockFileName;
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return noLockToHave;
    struct flock byte {};
    byte.l_type = F_WRLCK;
    byte.l_whence = SEEK_SET;
    byte.l_start = static_cast<off_t>(hash >> 2);  // any place a file may have
    byte.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &byte) != 0) {
        const int why = errno;
        ::close(fd);
        return why == EAGAIN || why == EACCES ? lockInUse : noLockToHave;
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

JournalWriter::JournalWriter(fs::path path, JournalHeader header, bool continuing)
    : JournalWriter(std::move(path), std::move(header), {}, continuing) {
    original_ = header_.original;
}

JournalWriter::JournalWriter(fs::path path, JournalHeader header, std::string_view original, bool continuing)
    : path_(std::move(path)),
      header_(std::move(header)),
      original_(original),
      headerToWrite_(!continuing),
      holding_(!continuing) {
    try {
        makePrivateDirectory(path_.parent_path());
        lock_ = lockJournal(path_);
        if (lock_ == lockInUse) throw disk::HostFileError{path_.string() + " is in use by another ched"};
        ours_ = true;
        if (continuing) openFile(true);
    } catch (const disk::HostFileError& e) {
        trouble_ = e.what();  // not ours: never written, never removed
    }
    if (!holding_) startSyncing();
}

// The journal's file, opened for writing: taken up where it ends, or made
// anew, private, in place of any file left at its name.
void JournalWriter::openFile(bool continuing) {
    if (!continuing) ::unlink(path_.c_str());
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (continuing ? O_APPEND : O_EXCL), 0600);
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
    if (preparer_.joinable()) preparer_.join();
    if (fd_ >= 0) ::close(fd_);
    if (prepared_ >= 0) ::close(prepared_);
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

// On a thread of its own that ends once the header is written: a session
// that quits unchanged leaves no thread to stop.
void JournalWriter::prepare() {
    if (!holding_ || preparer_.joinable()) return;
    preparer_ = disk::startSignalFreeThread([this] {
        const std::lock_guard lock(mutex_);
        prepareHeader();
    });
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

// Writes the header into a file with no name yet, in the journal's directory,
// the mutex held (a key that comes meanwhile waits, as it would for the
// header at the first change). Where the system makes no such file, or the
// write fails, the first change writes the header itself.
void JournalWriter::prepareHeader() {
    if (!headerToWrite_ || prepared_ >= 0 || !writable()) return;
    const int fd = ::open(path_.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return;
    try {
        encodeHeaderTo(header_, original_,
                       [this, fd](std::string_view part) { disk::writeAll(disk::systemIo(), fd, part, path_); });
        prepared_ = fd;
    } catch (const disk::HostFileError&) { ::close(fd); }
}

// Gives the prepared file the journal's name, in place of any journal left
// there (which a new one replaces, as it would by writing over it).
bool JournalWriter::linkPrepared() {
    const std::string open = "/proc/self/fd/" + std::to_string(prepared_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::linkat(AT_FDCWD, open.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            fd_ = std::exchange(prepared_, -1);
            unsynced_ = true;
            return true;
        }
        if (errno != EEXIST || ::unlink(path_.c_str()) != 0) break;
    }
    return false;
}

// Writes the header the first time; then nothing.
void JournalWriter::writeHeader() {
    if (!std::exchange(headerToWrite_, false) || !writable()) return;
    if (prepared_ >= 0 && linkPrepared()) return;
    if (prepared_ >= 0) ::close(std::exchange(prepared_, -1));
    encodeHeaderTo(header_, original_, [this](std::string_view part) { append(part); });
}

void JournalWriter::flush() {
    const std::lock_guard lock(mutex_);
    syncNow();
}

void JournalWriter::markSaving(const disk::TextParts& text) {
    const std::lock_guard lock(mutex_);
    if (headerToWrite_) return;  // nothing written, no journal to mark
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
        header_.identity = identity;
        if (prepared_ >= 0) ::close(std::exchange(prepared_, -1));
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
        if (fd_ < 0) openFile(false);
        disk::writeAll(disk::systemIo(), fd_, bytes, path_);
        unsynced_ = true;
    } catch (const disk::HostFileError& e) { trouble_ = e.what(); }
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
