/*
 * Maps editor bytes to file pieces through runs_. Runs are in order, each starting at a piece
 * index and an editor byte offset, and an end mark holding the totals closes them. A run of own
 * bytes gives file bytes to the editor unchanged, one piece per byte. Any other run is one piece,
 * given as CR LF or as its shown byte repeated. addRun turns the end mark into the new run and
 * appends a new end mark, so runs_ needs an end mark before anything is added.
 */
#include "staging/staged_text.h"

#include <algorithm>

namespace staging {

void StagedText::addRun(const Run& run, std::uint32_t pieces, std::uint32_t editorBytes) {
    Run& start = runs_.back();
    // The end mark moves past the new run: with the mark at piece 10, byte 40, a piece of 2 editor
    // bytes becomes the run at 10/40, and the mark moves to 11/42.
    const Run end{start.firstPiece + pieces, start.firstByte + editorBytes, 0, 0, 0, false, false};
    start = {start.firstPiece, start.firstByte, run.begin, run.length, run.shown, run.lineEnd, run.ownBytes};
    runs_.push_back(end);
}

void StagedText::addOwnBytes(std::uint32_t begin, std::uint32_t count) {
    if (count == 0) return;
    Run& end = runs_.back();
    if (runs_.size() > 1) {
        const Run& last = runs_[runs_.size() - 2];
        // Bytes that continue the last own run in the file only move the end mark: a run from file
        // offset 100 holding 4 pieces is extended by bytes from 104.
        if (last.ownBytes && last.begin + (end.firstPiece - last.firstPiece) == begin) {
            end.firstPiece += count;
            end.firstByte += count;
            return;
        }
    }
    addRun({0, 0, begin, 1, 0, false, true}, count, count);
}

void StagedText::addPiece(const Piece& piece, std::uint8_t editorBytes) {
    addRun({0, 0, piece.begin, piece.length, piece.shown, piece.lineEnd, false}, 1, editorBytes);
}

// The run holding `at` (a piece or a byte, as holds and start say): one near
// the one found last (lookups mostly go forward, a line end or two at a time,
// now and then one back), or else the last that starts at or before it.
template <class Holds, class Start>
std::size_t StagedText::findRun(std::size_t at, Holds holds, Start start) const {
    constexpr std::size_t looksAhead = 4;
    const std::size_t runs = runs_.size() - 1;  // the end mark is no run
    // Checks the run before the hint and up to four from it, then falls back to a binary search.
    for (std::size_t r = hint_ > 0 ? hint_ - 1 : 0; r < std::min(runs, hint_ + looksAhead); ++r) {
        if (holds(runs_[r], runs_[r + 1])) return hint_ = r;
    }
    const auto after = std::upper_bound(runs_.begin(), runs_.begin() + static_cast<std::ptrdiff_t>(runs), at,
                                        [&](std::size_t value, const Run& run) { return value < start(run); });
    hint_ = static_cast<std::size_t>(after - runs_.begin()) - 1;
    return hint_;
}

std::size_t StagedText::runOfPiece(std::size_t k) const {
    return findRun(
        k, [k](const Run& run, const Run& next) { return k - run.firstPiece < next.firstPiece - run.firstPiece; },
        [](const Run& run) { return run.firstPiece; });
}

// Never the run of a piece the editor is not given: it holds no byte.
std::size_t StagedText::runOfByte(std::size_t at) const {
    return findRun(
        at, [at](const Run& run, const Run& next) { return at - run.firstByte < next.firstByte - run.firstByte; },
        [](const Run& run) { return run.firstByte; });
}

std::size_t StagedText::piecesRiseFor(std::size_t at) const {
    const std::size_t r = runOfByte(at);
    // Within own bytes, pieces and bytes rise together: with the run ending at byte 50, at 47
    // gives 3.
    return runs_[r].ownBytes ? runs_[r + 1].firstByte - at : 1;
}

// A run other than own bytes holds one piece: its first byte is the run's.
std::size_t StagedText::firstByteOf(std::size_t k) const {
    if (k >= pieceCount()) return size();
    const Run& run = runs_[runOfPiece(k)];
    return run.firstByte + (k - run.firstPiece);
}

std::size_t StagedText::lineEndFrom(std::size_t k) const {
    // A k at or past the last piece starts past the runs, so pieceCount comes back; own bytes
    // never count as a line end.
    for (std::size_t r = k < pieceCount() ? runOfPiece(k) : runs_.size(); r + 1 < runs_.size(); ++r)
        if (!runs_[r].ownBytes && runs_[r].lineEnd) return runs_[r].firstPiece;
    return pieceCount();
}

std::size_t StagedText::lineEndsWithin(std::size_t first, std::size_t end) const {
    std::size_t n = 0;
    for (std::size_t r = first < end ? runOfPiece(first) : runs_.size();
         r + 1 < runs_.size() && runs_[r].firstPiece < end; ++r)
        n += !runs_[r].ownBytes && runs_[r].lineEnd;
    return n;
}

std::size_t StagedText::rowBreaksWithin(std::size_t first, std::size_t end) const {
    std::size_t n = 0;
    for (std::size_t r = first < end ? runOfPiece(first) : runs_.size();
         r + 1 < runs_.size() && runs_[r].firstPiece < end; ++r)
        n += !runs_[r].ownBytes && runs_[r].shown == rowBreak;
    return n;
}

std::size_t StagedText::ctrlZTail(std::string_view fileBytes) const {
    std::size_t tail = pieceCount();
    while (tail > 0 && fileBytes[piece(tail - 1).begin] == pc::bytes::ctrlZ) --tail;
    return tail;
}

template <class Each>
void StagedText::forRunsWithin(std::size_t first, std::size_t end, Each each) const {
    if (first >= end) return;
    for (std::size_t r = runOfPiece(first); r + 1 < runs_.size() && runs_[r].firstPiece < end; ++r) {
        const Run &run = runs_[r], &next = runs_[r + 1];
        const std::size_t from = std::max<std::size_t>(first, run.firstPiece);
        const std::size_t to = std::min<std::size_t>(end, next.firstPiece);
        // Passes the pieces skipped at the run's start, the pieces in range and the run's editor
        // byte count; only one-piece runs use that count.
        each(run, static_cast<std::uint32_t>(from - run.firstPiece), static_cast<std::uint32_t>(to - from),
             static_cast<std::uint8_t>(next.firstByte - run.firstByte));
    }
}

std::string StagedText::editorBytes(std::string_view file, std::size_t first, std::size_t end) const {
    std::string out;
    if (first >= end) return out;
    out.reserve(firstByteOf(end) - firstByteOf(first));
    forRunsWithin(first, end, [&](const Run& run, std::uint32_t skipped, std::uint32_t count, std::uint8_t bytes) {
        if (run.ownBytes)
            out += file.substr(run.begin + skipped, count);
        else if (run.lineEnd)
            out += "\r\n";
        else
            out.append(bytes, static_cast<char>(run.shown));
    });
    return out;
}

StagedText StagedText::part(std::size_t first, std::size_t end, std::string_view file) const {
    StagedText part;
    part.lineEnds = lineEnds;
    part.characters = characters;
    part.tabIndented = tabIndented;
    part.beyondAscii = beyondAscii;
    part.byteOrderMark = byteOrderMark && first == 0;
    part.tabWidth = tabWidth;
    if (first >= end) return part;
    part.bytes = editorBytes(file, first, end);
    // File offsets are rebased to the range's first piece.
    const std::uint32_t fileBase = piece(first).begin;
    forRunsWithin(first, end, [&](const Run& run, std::uint32_t skipped, std::uint32_t count, std::uint8_t bytes) {
        if (run.ownBytes)
            part.addOwnBytes(run.begin + skipped - fileBase, count);
        else
            part.addPiece({run.begin - fileBase, run.length, run.shown, run.lineEnd}, bytes);
    });
    return part;
}

void StagedText::holdNoBytes(std::string_view file) {
    file_ = file;
    // The view keeps no copy, so the file's storage must stay alive while file_ is used.
    bytes = std::string();
}

}  // namespace staging
