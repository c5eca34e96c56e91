#include "staging/staged_text.h"

#include <algorithm>

namespace staging {

void StagedText::addOwnBytes(std::uint32_t begin, std::uint32_t count) {
    if (count == 0) return;
    if (!runs_.empty()) {
        Run& last = runs_.back();
        if (last.ownBytes && last.piece.begin + last.count == begin) {
            last.count += count;
            pieces_ += count;
            stagedBytes_ += count;
            return;
        }
    }
    runs_.push_back({pieces_, stagedBytes_, count, {begin, 1, 0, false}, 1, true});
    pieces_ += count;
    stagedBytes_ += count;
}

void StagedText::addPiece(const Piece& piece, std::uint8_t editorBytes) {
    runs_.push_back({pieces_, stagedBytes_, 1, piece, editorBytes, false});
    ++pieces_;
    stagedBytes_ += editorBytes;
}

// The run holding `at` (a piece or a byte, as holds and start say): one near
// the one found last (lookups mostly go forward, a line end or two at a time,
// now and then one back), or else the last that starts at or before it.
template <class Holds, class Start>
std::size_t StagedText::findRun(std::size_t at, Holds holds, Start start) const {
    constexpr std::size_t looksAhead = 4;
    for (std::size_t r = hint_ > 0 ? hint_ - 1 : 0; r < std::min(runs_.size(), hint_ + looksAhead); ++r) {
        if (holds(runs_[r])) return hint_ = r;
    }
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), at,
                                        [&](std::size_t value, const Run& run) { return value < start(run); });
    hint_ = static_cast<std::size_t>(after - runs_.begin()) - 1;
    return hint_;
}

std::size_t StagedText::runOfPiece(std::size_t k) const {
    return findRun(
        k, [k](const Run& run) { return k - run.firstPiece < run.count; },
        [](const Run& run) { return run.firstPiece; });
}

// Never the run of a piece the editor is not given: it holds no byte.
std::size_t StagedText::runOfByte(std::size_t at) const {
    return findRun(
        at, [at](const Run& run) { return at - run.firstByte < std::size_t{run.count} * run.editorBytes; },
        [](const Run& run) { return run.firstByte; });
}

std::size_t StagedText::piecesRiseFor(std::size_t at) const {
    const Run& run = runs_[runOfByte(at)];
    return run.editorBytes == 1 ? run.firstByte + run.count - at : 1;
}

std::size_t StagedText::firstByteOf(std::size_t k) const {
    if (k >= pieces_) return stagedBytes_;
    const Run& run = runs_[runOfPiece(k)];
    return run.firstByte + (k - run.firstPiece) * run.editorBytes;
}

std::size_t StagedText::lineEndFrom(std::size_t k) const {
    for (std::size_t r = k < pieces_ ? runOfPiece(k) : runs_.size(); r < runs_.size(); ++r)
        if (!runs_[r].ownBytes && runs_[r].piece.lineEnd) return runs_[r].firstPiece;
    return pieces_;
}

std::size_t StagedText::lineEndsWithin(std::size_t first, std::size_t end) const {
    std::size_t n = 0;
    for (std::size_t r = first < end ? runOfPiece(first) : runs_.size(); r < runs_.size() && runs_[r].firstPiece < end;
         ++r)
        n += !runs_[r].ownBytes && runs_[r].piece.lineEnd;
    return n;
}

std::size_t StagedText::ctrlZTail(const std::string& fileBytes) const {
    std::size_t tail = pieceCount();
    while (tail > 0 && fileBytes[piece(tail - 1).begin] == pc::bytes::ctrlZ) --tail;
    return tail;
}

std::string StagedText::editorBytes(std::string_view file, std::size_t first, std::size_t end) const {
    std::string out;
    if (first >= end) return out;
    out.reserve(firstByteOf(end) - firstByteOf(first));
    for (std::size_t r = runOfPiece(first); r < runs_.size() && runs_[r].firstPiece < end; ++r) {
        const Run& run = runs_[r];
        const std::size_t from = std::max<std::size_t>(first, run.firstPiece);
        const std::size_t to = std::min<std::size_t>(end, run.firstPiece + run.count);
        if (run.ownBytes)
            out += file.substr(run.piece.begin + (from - run.firstPiece), to - from);
        else if (run.piece.lineEnd)
            out += "\r\n";
        else
            out.append(run.editorBytes, static_cast<char>(run.piece.shown));
    }
    return out;
}

StagedText StagedText::part(std::size_t first, std::size_t end, std::string_view file) const {
    StagedText part;
    part.lineEnds = lineEnds;
    part.charset = charset;
    part.tabIndented = tabIndented;
    part.beyondAscii = beyondAscii;
    part.byteOrderMark = byteOrderMark && first == 0;
    if (first >= end) return part;
    part.bytes = editorBytes(file, first, end);
    const std::uint32_t fileBase = piece(first).begin;
    for (std::size_t r = runOfPiece(first); r < runs_.size() && runs_[r].firstPiece < end; ++r) {
        Run run = runs_[r];
        const std::size_t from = std::max<std::size_t>(first, run.firstPiece);
        const std::size_t to = std::min<std::size_t>(end, run.firstPiece + run.count);
        if (run.ownBytes) {
            part.addOwnBytes(run.piece.begin + static_cast<std::uint32_t>(from - run.firstPiece) - fileBase,
                             static_cast<std::uint32_t>(to - from));
        } else {
            run.piece.begin -= fileBase;
            part.addPiece(run.piece, run.editorBytes);
        }
    }
    return part;
}

void StagedText::holdNoBytes(std::string_view file) {
    file_ = file;
    bytes = std::string();
}

}  // namespace staging
