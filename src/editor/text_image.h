#pragma once
// The line image: address arithmetic, the one byte mover, the free-space rule and the block bounds.
// Every copy, fill or write of many bytes into the editor's data goes through
// the operations here, so the data watch hears of each (the copy_contract test checks).
#include <cstdint>

#include "editor/session_state.h"
#include "pc/data_watch.h"

namespace editor {

inline constexpr char startMarker[] = "\xC3\xC4\xC4\xC4\xC4\xC4 START \xC4\xC4\xC4\xC4\xC4\xB4";
inline constexpr char endMarker[] = "\xC3\xC4\xC4\xC4\xC4\xC4\xC4 END \xC4\xC4\xC4\xC4\xC4\xC4\xB4";

struct LinePosition {
    int line;
    int column;
};
LinePosition lineOf(const Session& s, std::uint16_t address);
std::uint16_t recordStart(const Session& s, std::uint16_t address);

// Moves first..last (inclusive) so that it begins at destination when destination <= first,
// and ends at destination otherwise. Returns the byte after the copy in the first case,
// the byte before it in the second.
std::uint16_t moveRange(Session& s, std::uint16_t first, std::uint16_t last, std::uint16_t destination);

// Copies n bytes from `from` to `to` (the ranges may overlap), telling the
// machine's data watch; every copy of text in the image goes through here.
void copyBytes(Session& s, std::uint16_t to, std::uint16_t from, std::uint16_t n);

// Copies n characters from `from` down to `to`, each standing for the one it
// was copied from: what writing them one at a time with announceStandIn does.
void copyCharacters(Session& s, std::uint16_t to, std::uint16_t from, std::uint16_t n);

// Tells the data watch that n bytes from textBase were loaded from the host
// text, and that the n bytes written at `at` stand for the byte at source.
void announceLoaded(Session& s, std::uint16_t n);
void announceStandIn(Session& s, std::uint16_t at, std::uint16_t n, std::uint16_t source);
void announceCleared(Session& s, std::uint16_t at, std::uint16_t n);
// Tells the data watch that the blank at `at` is about to be pushed off its record's end.
void announcePushingOut(Session& s, std::uint16_t at);

// Tells the data watch how records meet: a record opened at `record` after the
// record before it (which now ends as `before` says), a record's new end, and
// records first .. last about to be removed.
void announceOpened(Session& s, std::uint16_t record, pc::RecordEnd before);
void announceEnds(Session& s, std::uint16_t record, pc::RecordEnd end);
void announceRemoving(Session& s, std::uint16_t first, std::uint16_t last);
// Writes n bytes the editor makes itself (a marker, a prompt, a page mark's
// text) at `at`, telling the data watch they stand for nothing loaded,
// whatever stood there before.
void writeBytes(Session& s, std::uint16_t at, const void* bytes, std::uint16_t n);
// Writes a character the user typed at `at`, telling the data watch it was
// typed, whatever stood there before.
void writeTyped(Session& s, std::uint16_t at, std::uint8_t ch);
// The same for bytes that stand for the one loaded byte at `source` (a page
// mark's text standing for its BEL).
void writeStandIn(Session& s, std::uint16_t at, const void* bytes, std::uint16_t n, std::uint16_t source);

// Fills n bytes from address with blanks.
void blankBytes(Session& s, std::uint16_t address, std::uint16_t n);

// scratchBase and textLimit for a window width, counted from textBase.
struct BufferLimits {
    int scratchBase;
    int textLimit;
};
BufferLimits bufferLimits(int lineWidth, int textCapacity);

// Sets scratchBase and textLimit for the window width, before the load.
void computeBufferLimits(Session& s);

// How many text lines the load accepts in a window of this width.
int linesThatLoad(int lineWidth, int textCapacity);

// Returns only when n more bytes may be added; otherwise raises "BUFFER is full....."
// (n up to one record) or "Try smaller block  ".
void requireRoom(Session& s, std::uint16_t n);
void requireLine(Session& s);

void clearBlock(Session& s);
enum class LineChange { insertedAfter, deleted };
// Keeps the block on its lines when one record is inserted after line L or L is deleted.
void adjustBlockForLine(Session& s, std::uint16_t line, LineChange change);

}  // namespace editor
