#pragma once
// What a byte of the editor's text stands for, besides a byte of the staged
// text (its offset there, from 0 on).
#include <cstdint>

namespace origins {

// Nothing of the file: a blank that pads a row, a byte whose value changed
// otherwise than by a copy.
inline constexpr std::int32_t typedOrigin = -1;
// A byte the user typed: no piece of the file either, but text wherever it
// stands, a blank at a line's end too.
inline constexpr std::int32_t keyedOrigin = -2;
// Origins from here on stand for pasted pieces: pastedOrigin + the piece's index.
inline constexpr std::int32_t pastedOrigin = 1 << 30;

}  // namespace origins
