#pragma once
// Writes a session's journal as the keys arrive: once the text has changed,
// each key goes into the file (the system's cache, which a killed process
// cannot lose) before the next key is read; a thread of its own syncs the file
// to the disk a moment after the keys stop, and at the end.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "journal/journal_format.h"

namespace journal {

class JournalWriter {
public:
    // A new journal at path (directory 0700, file 0600) beginning with header
    // and original, the file's bytes as read, which must outlive the writer
    // unchanged (a big file is never copied for it); or, with continuing, the
    // journal there taken up where it ends. The journal is locked while the
    // writer lives; a new one gets its name only when the first bytes are
    // written, so a session killed before leaves none.
    JournalWriter(std::filesystem::path path, JournalHeader header, std::string_view original, bool continuing = false);
    // The same, the header holding the file's bytes itself.
    JournalWriter(std::filesystem::path path, JournalHeader header, bool continuing = false);
    ~JournalWriter();  // syncs what is left
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // The session waits for a key, its text as read: a new journal's header,
    // a copy of the file, is written now, while the user reads, into a file
    // with no name, which takes the journal's name when the text first
    // changes. That first change then costs what any key does.
    void prepare();
    // Events are held in memory until the text first differs from the file: a
    // session that changes nothing leaves nothing to recover, and quits
    // leaving no journal. From then on each goes into the file as it comes.
    void record(launch::KeyEvent event, std::uint16_t key);
    // The text differs from the file: the events held so far are written now,
    // before the next key is read.
    void textChanged();
    // Syncs what has been recorded to the disk, now.
    void flush();
    // Marks the text about to be saved or kept, synced before it returns.
    void markSaving(const disk::TextParts& text);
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
    void prepareHeader();
    bool linkPrepared();
    void writeHeader();
    void append(std::string_view bytes);
    void sync(std::unique_lock<std::mutex>& lock);
    void syncNow();
    void openFile(bool continuing);
    bool writable() const { return ours_ && !discarded_ && trouble_.empty(); }

    std::filesystem::path path_;
    JournalHeader header_;
    std::string_view original_;  // the file's bytes, for the header
    bool headerToWrite_;         // a new journal, its header not in its file yet
    int prepared_ = -1;          // the header written beforehand into a file with no name
    std::string held_;           // events not yet written, the text unchanged so far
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
    std::thread preparer_;  // writes a new journal's header while the session waits
};

// True while another ched writes the journal at path.
bool journalInUse(const std::filesystem::path& path);

}  // namespace journal
