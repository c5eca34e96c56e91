#pragma once
// A host's view of the text a program keeps in its data segment: the program
// tells it where text came in from the host and where it copies bytes, so the
// host can follow each byte from where it was loaded to where it ends up; and
// how its records of text meet, so the host knows where the host's lines end.
#include <cstdint>

namespace pc {

// What follows a record of text: a line end, or the same line going on in the
// next record, with one blank between the two records' texts (word wrap at a
// blank) or straight on (a long line cut at the record's width).
enum class RecordEnd : std::uint8_t { lineEnd, joinedByBlank, joined };

class DataWatch {
public:
    virtual ~DataWatch() = default;
    // count bytes from first were just loaded from the host's text, its bytes 0 .. count-1.
    virtual void loaded(const std::uint8_t* segment, std::uint16_t first, std::uint16_t count) = 0;
    // count bytes are about to be copied from `from` to `to` (the ranges may overlap).
    virtual void copying(const std::uint8_t* segment, std::uint16_t to, std::uint16_t from, std::uint16_t count) = 0;
    // count bytes are about to be copied from `from` down to `to` as characters,
    // not records: each stands for the byte it is copied from, and the records
    // they land in keep their ends.
    virtual void copyingCharacters(const std::uint8_t* segment, std::uint16_t to, std::uint16_t from,
                                   std::uint16_t count) = 0;
    // The count bytes at `at` were just blanked, or left behind by a move: they stand for nothing.
    virtual void cleared(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count) = 0;
    // The blank at `at` is about to be pushed off its record's end by a shift
    // that makes room in the record: the program takes it for a row's
    // padding, though it may be a blank of the line's own text.
    virtual void pushingOut(const std::uint8_t* segment, std::uint16_t at) = 0;
    // The count bytes just written at `at` were typed by the user: they too
    // stand for nothing loaded, but are text, wherever they come to stand.
    virtual void typed(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count) = 0;
    // The count bytes just written at `at` stand for the byte at source.
    virtual void standFor(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count, std::uint16_t source) = 0;
    // A blank record was just opened at `record`: the record before it now
    // ends as `before` says, and the new one ends as that record did.
    virtual void opened(std::uint16_t record, RecordEnd before) = 0;
    // The record at `record` now ends as `end` says.
    virtual void ends(std::uint16_t record, RecordEnd end) = 0;
    // The records first .. last are about to be removed: the record before
    // them gets a line end where the last of them had one.
    virtual void removing(std::uint16_t first, std::uint16_t last) = 0;
};

}  // namespace pc
