#pragma once
// The key words of the PC keyboard, scan code x 256 + character code, named
// once: the key table, undo's step kinds, key scripts and the host's keys all
// take their words from here.
#include <cstdint>

namespace console::keys {

// Scan codes of the letter keys on a US keyboard, A to Z.
inline constexpr std::uint8_t letterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt with a letter gives its scan code alone; Ctrl with it adds the control
// character 1 to 26.
constexpr std::uint16_t alt(char letter) { return static_cast<std::uint16_t>(letterScan[letter - 'a'] << 8); }
constexpr std::uint16_t ctrl(char letter) {
    return static_cast<std::uint16_t>(letterScan[letter - 'a'] << 8 | (letter - 'a' + 1));
}

// Alt with a digit of the top row, 1 to 9 and 0.
constexpr std::uint16_t altDigit(char digit) {
    return static_cast<std::uint16_t>((digit == '0' ? 0x81 : 0x77 + (digit - '0')) << 8);
}

// F1 to F10, alone and with Shift, Ctrl and Alt.
constexpr std::uint16_t function(int n) { return static_cast<std::uint16_t>((0x3A + n) << 8); }
constexpr std::uint16_t shiftFunction(int n) { return static_cast<std::uint16_t>((0x53 + n) << 8); }
constexpr std::uint16_t ctrlFunction(int n) { return static_cast<std::uint16_t>((0x5D + n) << 8); }
constexpr std::uint16_t altFunction(int n) { return static_cast<std::uint16_t>((0x67 + n) << 8); }

// The scan code of a key word, as the modal waits compare it.
constexpr std::uint8_t scanOf(std::uint16_t keyWord) { return static_cast<std::uint8_t>(keyWord >> 8); }

inline constexpr std::uint16_t ctrlBreak = 0x0000;
inline constexpr std::uint16_t esc = 0x011B, enter = 0x1C0D, space = 0x3920;
inline constexpr std::uint16_t tab = 0x0F09, shiftTab = 0x0F00;
inline constexpr std::uint16_t backspace = 0x0E08, ctrlBackspace = 0x0E7F;
inline constexpr std::uint16_t ins = 0x5200, del = 0x5300;
inline constexpr std::uint16_t home = 0x4700, end = 0x4F00, pgUp = 0x4900, pgDn = 0x5100;
inline constexpr std::uint16_t up = 0x4800, down = 0x5000, left = 0x4B00, right = 0x4D00;
inline constexpr std::uint16_t ctrlLeft = 0x7300, ctrlRight = 0x7400, ctrlHome = 0x7700, ctrlEnd = 0x7500;
inline constexpr std::uint16_t ctrlPgUp = 0x8400, ctrlPgDn = 0x7600;
inline constexpr std::uint16_t ctrlUp = 0x8D00, ctrlDown = 0x9100, ctrlIns = 0x9200, ctrlDel = 0x9300;
inline constexpr std::uint16_t altUp = 0x9800, altDown = 0xA000, altIns = 0xA200, altDel = 0xA300;
inline constexpr std::uint16_t altPgUp = 0x9900, altPgDn = 0xA100;
inline constexpr std::uint16_t ctrlSlash = 0x9500;  // as the keypad's gives it

// The host's own actions that no key of the keyboard gives (a key is bound to
// them in the settings): never given to the editor.
inline constexpr std::uint16_t exitAsking = 0xFF01;
// The host's turn at the editor's next key wait (Terminal::takeTurn).
inline constexpr std::uint16_t hostTurn = 0xFF02;

inline constexpr std::uint16_t f1 = function(1), f2 = function(2), f3 = function(3), f4 = function(4), f5 = function(5),
                               f6 = function(6), f7 = function(7), f8 = function(8), f9 = function(9),
                               f10 = function(10);

}  // namespace console::keys
