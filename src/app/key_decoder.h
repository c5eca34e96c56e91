#pragma once
// Turns the bytes a terminal sends into the BIOS key words of a PC keyboard.
// Pure: it never reads or waits; the Esc timeout belongs to its caller.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace app {

struct DecodedKey {
    enum class Kind { complete, partial } kind;
    std::size_t length = 0;              // bytes consumed when complete
    std::optional<std::uint16_t> key = std::nullopt;  // none for a sequence that stands for no PC key
};

// Decodes the key at the start of bytes (which must not be empty). A lone Esc
// is partial: the caller decides after a short wait that it was the Esc key.
DecodedKey decodeKey(std::string_view bytes);

// The Esc key, for the caller's timeout.
inline constexpr std::uint16_t escKeyWord = 0x011B;

}  // namespace app
