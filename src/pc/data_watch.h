#pragma once
// A host's view of the text a program keeps in its data segment: the program
// tells it where text came in from the host and where it copies bytes, so the
// host can follow each byte from where it was loaded to where it ends up.
#include <cstdint>

namespace pc {

class DataWatch {
public:
    virtual ~DataWatch() = default;
    // count bytes from first were just loaded from the host's text, its bytes 0 .. count-1.
    virtual void loaded(const std::uint8_t* segment, std::uint16_t first, std::uint16_t count) = 0;
    // count bytes are about to be copied from `from` to `to` (the ranges may overlap).
    virtual void copying(const std::uint8_t* segment, std::uint16_t to, std::uint16_t from, std::uint16_t count) = 0;
    // The count bytes at `at` were just blanked, or left behind by a move: they stand for nothing.
    virtual void cleared(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count) = 0;
    // The count bytes just written at `at` stand for the byte at source.
    virtual void standFor(const std::uint8_t* segment, std::uint16_t at, std::uint16_t count, std::uint16_t source) = 0;
};

}  // namespace pc
