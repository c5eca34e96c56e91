#pragma once
// The file's text as the editor is given it, and the pieces of the file its
// bytes stand for.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/text_bytes.h"
#include "staging/character_map.h"

namespace staging {

enum class LineEnds { lf, crlf, cr };

// What the editor is given for a blank its row ends before (row_breaks.h).
inline constexpr std::uint8_t rowBreak = '\n';

// A run of file bytes that is one thing to the editor: a character, a tab, a line end.
struct Piece {
    std::uint32_t begin;  // the file bytes from begin on
    std::uint8_t length;  // one to four: a UTF-8 character at most
    std::uint8_t shown;   // the editor byte that may stand for it: blanks for tabs and line ends, rowBreak
    bool lineEnd;
    std::uint32_t end() const { return begin + length; }
};

// The file in the editor's form, and for each of its bytes the piece of the
// file it stands for. The pieces are kept as runs: a run of bytes that stand
// for themselves (most of a text) is one entry, and each other piece (a line
// end, a character converted) one more, so a text costs a few bytes per line
// beside its bytes rather than twelve per byte.
class StagedText {
public:
    // Code page 437, CR LF line ends; none for a text staged too big to be
    // given to the editor whole, which is given in parts.
    std::string bytes;
    LineEnds lineEnds = LineEnds::lf;  // for edited and new lines
    // What the editor's codes stand for: one map for the session, shared by
    // the text's parts and changed as characters are typed.
    std::shared_ptr<CharacterMap> characters = std::make_shared<CharacterMap>();
    Charset charset() const { return characters->charset(); }
    bool tabIndented = false;    // typed leading blanks saved as tabs where they fill tab widths
    bool beyondAscii = false;    // the file has a byte beyond ASCII
    bool byteOrderMark = false;  // a UTF-8 file's first piece is its byte-order mark, which the editor never sees
    int tabWidth = 0;  // the file's tabs given as blanks to stops this far apart; 0: the editor's ruler places them

    // How far apart the stops are that tabs are reckoned by outside the
    // editor's ruler (a paste's, the saved text's): those the file's tabs were
    // given at, or every eight columns where the editor's ruler placed them.
    int tabStopsApart() const { return tabWidth > 0 ? tabWidth : 8; }

    std::size_t pieceCount() const { return runs_.back().firstPiece; }
    // How many bytes the editor's form has, whether or not they are held.
    std::size_t size() const { return runs_.back().firstByte; }
    bool holdsBytes() const { return bytes.size() == size(); }
    // Inline for the run found last, as pieces are mostly looked up in order.
    [[gnu::always_inline]] Piece piece(std::size_t k) const {
        const Run* run = &runs_[hint_];
        if (k - run->firstPiece >= run[1].firstPiece - run->firstPiece) run = &runs_[runOfPiece(k)];
        if (!run->ownBytes) return {run->begin, run->length, run->shown, run->lineEnd};
        return ownPiece(*run, static_cast<std::uint32_t>(k - run->firstPiece));
    }
    // The piece byte `at` of `bytes` stands for. Inline for the run found last,
    // as the bytes of a record are looked up one after another.
    [[gnu::always_inline]] std::uint32_t pieceOf(std::size_t at) const {
        const Run* run = &runs_[hint_];
        if (at - run->firstByte >= run[1].firstByte - run->firstByte) run = &runs_[runOfByte(at)];
        return run->firstPiece + (run->ownBytes ? static_cast<std::uint32_t>(at - run->firstByte) : 0);
    }
    // How many bytes from `at` on stand for pieces rising by one, a piece each.
    std::size_t piecesRiseFor(std::size_t at) const;
    // Where the bytes of piece k begin in `bytes` (its size for k = pieceCount()).
    std::size_t firstByteOf(std::size_t k) const;
    // The first line end among the pieces from k on, or pieceCount().
    std::size_t lineEndFrom(std::size_t k) const;
    // The first of the ^Z pieces that end the file (fileBytes, which it was
    // staged from), or pieceCount() when it ends otherwise.
    std::size_t ctrlZTail(std::string_view fileBytes) const;
    // How many of the pieces [first, end) are line ends, and how many blanks that end rows.
    std::size_t lineEndsWithin(std::size_t first, std::size_t end) const;
    std::size_t rowBreaksWithin(std::size_t first, std::size_t end) const;
    // The editor's bytes of the pieces [first, end), made from the bytes of
    // the file the text was staged from.
    std::string editorBytes(std::string_view file, std::size_t first, std::size_t end) const;
    // The pieces [first, end) with their bytes, as if their file bytes (of
    // file, the text was staged from) were staged alone: counted from the
    // first, the byte-order mark only in a part that begins the file.
    StagedText part(std::size_t first, std::size_t end, std::string_view file) const;
    // Lets go of the editor's bytes, which only its parts are given: pieces
    // are read from file, the text was staged from, which must outlive it.
    void holdNoBytes(std::string_view file);

    // Built in the file's order, each piece's bytes appended to `bytes` before it:
    // count pieces of one file byte each, from file byte `begin` on, that stand
    // for themselves (a tab shows as a blank);
    void addOwnBytes(std::uint32_t begin, std::uint32_t count);
    // and one other piece, of editorBytes bytes (none for a piece the editor is not given).
    void addPiece(const Piece& piece, std::uint8_t editorBytes);
    // Room for this many of the entries the pieces are kept in, before they are added.
    void reserveRuns(std::size_t runs) { runs_.reserve(runs + 1); }

private:
    // A run's pieces and bytes go on to the next run's; the last entry only
    // marks where the pieces and bytes end.
    struct Run {
        std::uint32_t firstPiece, firstByte;
        std::uint32_t begin;  // the file byte its first piece begins at
        // Of the one piece of a run other than own bytes (which take one byte each).
        std::uint8_t length, shown;
        bool lineEnd, ownBytes;
    };
    template <class Holds, class Start>
    std::size_t findRun(std::size_t at, Holds holds, Start start) const;
    std::size_t runOfPiece(std::size_t k) const;
    std::size_t runOfByte(std::size_t at) const;
    // Piece i of an own-bytes run: its byte is the file's, a tab shown as a blank.
    [[gnu::always_inline]] Piece ownPiece(const Run& run, std::uint32_t i) const {
        const auto c = static_cast<std::uint8_t>(holdsBytes() ? bytes[run.firstByte + i] : file_[run.begin + i]);
        return {run.begin + i, 1, c == pc::bytes::tab ? pc::bytes::blank : c, false};
    }
    // The end mark becomes the run, with its pieces and bytes; a new end mark follows.
    void addRun(const Run& run, std::uint32_t pieces, std::uint32_t editorBytes);
    // Calls each(run, pieces of it skipped, pieces within, bytes of each
    // piece other than own bytes) for the runs of the pieces [first, end).
    template <class Each>
    void forRunsWithin(std::size_t first, std::size_t end, Each each) const;

    std::vector<Run> runs_{Run{}};
    std::string_view file_;  // read for a piece's byte when the bytes are not held
    // The run found last: pieces and bytes are mostly looked up in order. Only
    // a cache of where to start looking; the text never changes once staged.
    mutable std::size_t hint_ = 0;
};

}  // namespace staging
