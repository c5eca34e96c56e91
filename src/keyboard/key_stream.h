#pragma once
// The keys in the bytes a terminal sends: decoded as they arrive, with the rest
// of a sequence awaited, over-long sequences skipped to their end, and the Esc
// wait settled by the caller's timeout. Linear in the bytes fed.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace keyboard {

// Stands in the keys for a bracketed paste, whose text takePaste() gives.
inline constexpr std::uint16_t pasteKeyWord = 0xFFFF;
// Stands in the keys for a mouse report (the terminal's SGR form), which takeMouse() gives.
inline constexpr std::uint16_t mouseKeyWord = 0xFFFE;
// Stands in the keys for a typed character beyond ASCII, which takeCharacter() gives.
inline constexpr std::uint16_t characterKeyWord = 0xFFFD;

struct MouseReport {
    int button = 0;        // as the terminal numbers it: 0 the left button, 64 and 65 the wheel up and down
    int row = 0, col = 0;  // the terminal's cell, from 0
    bool pressed = false;  // else released
};

class KeyStream {
public:
    // Decodes every key the bytes complete; an unfinished one waits for more.
    void feed(std::string_view bytes);
    // Nothing more came in time: a held Esc is the Esc key, a sequence or
    // character cut short is dropped.
    void timeOut();
    // True while bytes are held that may still become a key.
    bool holding() const { return !pending_.empty(); }
    // Bytes held: never more than the longest sequence, which keeps feeding linear.
    std::size_t heldBytes() const { return pending_.size(); }

    bool hasKey() const { return !keys_.empty(); }
    std::uint16_t peekKey() const { return keys_.front(); }
    std::uint16_t takeKey();
    // The character whose characterKeyWord was taken.
    char32_t takeCharacter();
    // The bytes of the paste whose pasteKeyWord was taken, as the terminal sent them.
    std::string takePaste();
    // The report whose mouseKeyWord was taken.
    MouseReport takeMouse();

private:
    void decode();
    std::size_t takePasted(std::size_t at);
    std::optional<std::size_t> takeMouseReport(std::size_t at);
    void addToPaste(std::string_view bytes);

    std::string pending_;              // bytes not yet decoded
    std::deque<std::uint16_t> keys_;   // decoded keys not yet taken
    bool skipping_ = false;            // inside an over-long sequence, until its final byte
    bool pasting_ = false;             // inside a bracketed paste, until its end mark
    std::string paste_;                // the paste being received
    std::deque<std::string> pastes_;   // received pastes, one for each pasteKeyWord
    std::deque<MouseReport> mice_;     // received mouse reports, one for each mouseKeyWord
    std::deque<char32_t> characters_;  // typed characters code page 437 has not, one for each characterKeyWord
};

}  // namespace keyboard
