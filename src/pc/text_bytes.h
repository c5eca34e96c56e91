#pragma once
// The control bytes and the blank that text in the PC's form holds, named once
// for the editor and the host alike.
#include <cstdint>

namespace pc::bytes {

inline constexpr std::uint8_t nul = 0x00, bell = 0x07, tab = 0x09, lineFeed = 0x0A, formFeed = 0x0C,
                              carriageReturn = 0x0D, ctrlZ = 0x1A, blank = 0x20;

}  // namespace pc::bytes
