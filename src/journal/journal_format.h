#pragma once
// The journal of an editing session on disk: a header with what a replay and a
// save need, then chunks of key events, each chunk with its length and a CRC,
// so that a damaged or cut journal is told from a whole one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "disk/opened_file.h"
#include "disk/text_parts.h"
#include "launch/undo_history.h"

namespace journal {

struct JournalHeader {
    std::int64_t started = 0;     // seconds since the epoch
    std::string target;           // the file, its links followed
    disk::FileIdentity identity;  // the file when it was read
    std::string settings;         // the options that shaped the session, as the caller wrote them
    std::string original;         // the file's bytes when it was read
    std::string name;             // the name the user gave, made absolute: what the journal is kept under
};

// The text a session was about to save (or keep in a rescue), told by its
// size and CRC: marked before the first byte is written, so that a journal
// left by a session killed afterwards is known for saved once the text is found.
struct SavingMark {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool operator==(const SavingMark&) const = default;
};

SavingMark savingMarkOf(const disk::TextParts& text);

using JournalEvent = launch::KeyRecord;

struct JournalContents {
    JournalHeader header;
    std::vector<JournalEvent> events;
    std::optional<SavingMark> saving;  // the text a save was about to write, when no key came after it
};

// The bytes that begin a journal.
std::string encodeHeader(const JournalHeader& header);
// The same bytes given to write in parts, the file's copy among them as it
// stands, original in place of the header's own: a big file is not copied again.
void encodeHeaderTo(const JournalHeader& header, std::string_view original,
                    const std::function<void(std::string_view)>& write);
// One chunk of events, as the writer appends it.
std::string encodeEvents(const std::vector<JournalEvent>& events);
// The chunk that marks the text about to be saved.
std::string encodeSaving(const SavingMark& mark);
// The chunk that says the text was saved, and the file as it is since: a
// journal read back takes that identity for its header's.
std::string encodeSaved(const disk::FileIdentity& identity);

struct JournalReading {
    std::optional<JournalContents> contents;
    std::string damage;     // what is wrong, when contents is empty
    std::size_t cutAt = 0;  // where the journal was cut short inside its last chunk: the bytes before are whole
};

// Reads a journal: one cut short inside its last chunk (the disk filled up)
// gives the events before the cut; any other damage, or another version,
// leaves contents empty.
JournalReading decodeJournal(const std::string& bytes);

// Where the journal kept under a name lives: the state directory, named after
// the file and a CRC of its full path.
std::filesystem::path journalPathFor(const std::filesystem::path& name);

// The name the user gave, made absolute without following a link: a journal
// is found by it whatever the name points to now.
std::filesystem::path journalName(const std::filesystem::path& given);

}  // namespace journal
