#pragma once
// Turns the bytes a terminal sends into the BIOS key words of a PC keyboard.
// Pure: it never reads or waits; the Esc timeout belongs to its caller. It looks
// at no more than the first maxSequenceLength bytes, so decoding a stream takes
// time in proportion to its length.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/key_words.h"

namespace keyboard {

struct DecodedKey {
    enum class Kind { complete, partial } kind;
    std::size_t length = 0;                           // bytes consumed when complete
    std::optional<std::uint16_t> key = std::nullopt;  // none for bytes that stand for no PC key
    char32_t character = 0;                           // a character beyond ASCII, whose key word the host decides
    bool unfinished = false;  // an over-long sequence cut off: the caller drops its rest up to its final byte
};

inline constexpr std::size_t maxSequenceLength = 32;

// A control sequence: parameter and intermediate bytes, then one final byte.
inline constexpr bool isParameterByte(char c) { return c >= 0x20 && c <= 0x3F; }
inline constexpr bool isFinalByte(char c) { return c >= 0x40 && c <= 0x7E; }

// Decodes the key at the start of bytes (which must not be empty). A lone Esc
// is partial: the caller decides after a short wait that it was the Esc key.
DecodedKey decodeKey(std::string_view bytes);

// The Esc key, for the caller's timeout.
inline constexpr std::uint16_t escKeyWord = console::keys::esc;

}  // namespace keyboard
