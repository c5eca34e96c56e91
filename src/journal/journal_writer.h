#pragma once
// Writes a session's journal as the keys arrive: once the text has changed,
// each key goes into the file (the system's cache, which a killed process
// cannot lose) before the next key is read; a thread of its own syncs the file
// to the disk a moment after the keys stop, and at the end.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "journal/journal_format.h"

namespace journal {

class JournalWriter {
public:
    // A new journal at path (directory 0700, file 0600), its header made by
    // header only when it is first written, as it holds a copy of the file;
    // or, with continuing, the journal there taken up where it ends. The
    // journal is locked while the writer lives; a new one's file is made only
    // when the first bytes are written, so a session killed before leaves none.
    JournalWriter(std::filesystem::path path, std::function<JournalHeader()> header, bool continuing = false);
    JournalWriter(std::filesystem::path path, const JournalHeader& header, bool continuing = false);
    ~JournalWriter();  // syncs what is left
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Events are held in memory until the text first differs from the file: a
    // session that changes nothing leaves nothing to recover, and quits
    // without a write. From then on each goes into the file as it comes.
    void record(launch::KeyEvent event, std::uint16_t key);
    // The text differs from the file: the events held so far are written now,
    // before the next key is read.
    void textChanged();
    // Syncs what has been recorded to the disk, now.
    void flush();
    // Marks the text about to be saved or kept, synced before it returns.
    void markSaving(const std::string& text);
    // The text was saved: the journal goes on from the saved file's identity,
    // every event so far kept, so that a recovery replays them all and saves
    // over the file as saved. Synced before it returns.
    void saved(const disk::FileIdentity& identity);
    // The session ended as the user asked, or its text is kept: the journal goes.
    void discard();
    // Why the journal could not be written, or empty.
    std::string trouble() const;
    const std::filesystem::path& path() const { return path_; }

private:
    void syncLater();
    void startSyncing();
    void append(std::string_view bytes);
    void sync(std::unique_lock<std::mutex>& lock);
    void syncNow();
    void openFile(int mode);

    std::filesystem::path path_;
    void writeHeader();

    std::function<JournalHeader()> header_;  // still to write, for a new journal
    std::string held_;                       // events not yet written, the text unchanged so far
    bool holding_;
    int lock_ = -1;      // held while the writer lives, where the system gives one
    bool ours_ = false;  // the journal is this writer's to write and remove (not another ched's)
    int fd_ = -1;        // the file, once written
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::string trouble_;
    bool unsynced_ = false;
    bool stopping_ = false;
    bool discarded_ = false;
    std::thread syncer_;
};

// True while another ched writes the journal at path.
bool journalInUse(const std::filesystem::path& path);

}  // namespace journal
