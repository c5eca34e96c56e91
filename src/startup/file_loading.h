#pragma once
// Finding out whether the named file can be edited, and reading it into the text buffer.
#include <cstdint>

#include "pc/data_segment.h"

namespace startup {

using pc::DataSegment;

// Drive number of a NUL-ended name at offset name: A = 1, B = 2, ...
std::uint8_t driveOf(const DataSegment& ds, std::uint16_t name);
bool driveIsValid(const DataSegment& ds, std::uint8_t drive);
bool nameExists(const DataSegment& ds, std::uint16_t name);

// Classifies a name that does not exist: 1 a drive letter beyond D, 2 no
// directory part or an existing directory, 3 a directory that does not exist.
int pathCheck(const DataSegment& ds, std::uint16_t name);

// 0 when a file of that name can be created (it is created new and deleted at
// once), otherwise DOS's error code. An existing file is never emptied: it fails.
std::uint8_t probeCreate(const DataSegment& ds, std::uint16_t name);

inline constexpr std::int16_t fileTooBig = -6;
// The room at the buffer's end for the find-first record: a file of capacity
// less this many bytes, or more, is too big.
inline constexpr std::uint16_t foundRecordSize = 44;

// Reads the file into buffer and ends it with a NUL. Returns the bytes kept (at
// most 128 trailing ^Z are dropped), -6 when the file is too big, or -(DOS error).
std::int16_t FILII(const DataSegment& ds, std::uint16_t name, std::uint16_t buffer, std::uint16_t capacity);

}  // namespace startup
