#pragma once
// Writes a session's journal as the keys arrive: the key path only adds to a
// buffer in memory; a thread of its own appends the buffer to the file and
// syncs it a moment after the keys stop, and at the end.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "journal/journal_format.h"

namespace journal {

class JournalWriter {
public:
    // A new journal at path (directory 0700, file 0600), its header written
    // with the first keys; or, with continuing, the journal there taken up
    // where it ends. The file is locked while the writer lives.
    JournalWriter(std::filesystem::path path, JournalHeader header, bool continuing = false);
    ~JournalWriter();  // writes what is left
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void record(launch::KeyEvent event, std::uint16_t key);
    // Writes and syncs what has been recorded, now.
    void flush();
    // The session ended as the user asked: the journal goes.
    void discard();
    // Why the journal could not be written, or empty.
    std::string trouble() const;
    const std::filesystem::path& path() const { return path_; }

private:
    void flushLater();
    void write(std::unique_lock<std::mutex>& lock);
    void append(const std::string& bytes);

    std::filesystem::path path_;
    std::string header_;  // still to write, for a new journal
    int fd_ = -1;
    std::mutex writeMutex_;  // taken before mutex_, never after
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<JournalEvent> pending_;
    std::string trouble_;
    bool stopping_ = false;
    bool discarded_ = false;
    std::thread flusher_;
};

// True while another ched writes the journal at path.
bool journalInUse(const std::filesystem::path& path);

}  // namespace journal
