// The terminal key decoder on any bytes: only keys a PC keyboard has (and pastes) come out,
// the same keys whether the bytes arrive at once or one by one, and no more
// bytes are ever held than the longest sequence, so decoding stays linear.
#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "keyboard/key_decoder.h"
#include "keyboard/key_stream.h"
#include "launch/key_script.h"

namespace {

// The BIOS key words of a US keyboard that a terminal can stand for.
std::set<std::uint16_t> pcKeyWords() {
    std::set<std::uint16_t> words;
    for (int c = 0; c < 256; ++c) words.insert(launch::typedKey(static_cast<std::uint8_t>(c)));
    for (const char* name :
         {"esc",        "enter",      "tab",       "shift-tab", "backspace", "ctrl-backspace", "ins",      "del",
          "home",       "end",        "pgup",      "pgdn",      "up",        "down",           "left",     "right",
          "ctrl-left",  "ctrl-right", "ctrl-home", "ctrl-end",  "ctrl-pgup", "ctrl-pgdn",      "alt-pgup", "alt-pgdn",
          "ctrl-break", "ctrl-/"})
        words.insert(*launch::namedKey(name));
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        words.insert(*launch::namedKey(std::string("alt-") + letter));
        words.insert(*launch::namedKey(std::string("ctrl-") + letter));
    }
    for (char digit = '0'; digit <= '9'; ++digit) words.insert(*launch::namedKey(std::string("alt-") + digit));
    for (int n = 0; n < 10; ++n) {  // F1 to F10 alone and with Shift, Ctrl and Alt
        for (int base : {0x3B, 0x54, 0x5E, 0x68}) words.insert(static_cast<std::uint16_t>((base + n) << 8));
    }
    // Ctrl and Alt with Up, Down, Ins and Del, as enhanced keyboards give them.
    for (std::uint16_t w : {0x8D00, 0x9800, 0x9100, 0xA000, 0x9200, 0xA200, 0x9300, 0xA300}) words.insert(w);
    words.insert(keyboard::pasteKeyWord);      // not a key: where a bracketed paste stands among them
    words.insert(keyboard::characterKeyWord);  // not a key: where a character code page 437 lacks stands
    words.insert(keyboard::mouseKeyWord);      // not a key: where a mouse report stands
    return words;
}

// Everything the bytes decode to, fed in pieces of the given length, with the
// terminal going quiet at the end.
std::vector<std::uint16_t> decodeInPieces(std::string_view bytes, std::size_t piece) {
    keyboard::KeyStream stream;
    std::vector<std::uint16_t> keys;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        stream.feed(bytes.substr(at, piece));
        if (stream.heldBytes() > keyboard::maxSequenceLength + 1)
            fuzz::fail("holds " + std::to_string(stream.heldBytes()) + " bytes undecoded");
        while (stream.hasKey()) keys.push_back(stream.takeKey());
    }
    stream.timeOut();
    while (stream.hasKey()) keys.push_back(stream.takeKey());
    if (stream.holding()) fuzz::fail("bytes held after the time-out");
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::set<std::uint16_t> known = pcKeyWords();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::uint16_t> atOnce = decodeInPieces(bytes, std::max<std::size_t>(size, 1));
    for (std::uint16_t key : atOnce) {
        if (!known.contains(key)) fuzz::fail("decoded to key word " + std::to_string(key) + ", which no PC key gives");
    }
    if (decodeInPieces(bytes, 1) != atOnce) fuzz::fail("bytes one by one decode to other keys than all at once");
    return 0;
}
