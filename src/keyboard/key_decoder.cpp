#include "keyboard/key_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "console/key_words.h"
#include "launch/key_script.h"

namespace keyboard {

namespace {

namespace keys = console::keys;
using Kind = DecodedKey::Kind;

constexpr char esc = 0x1B;
constexpr std::uint16_t quitKeyWord = keys::f4;
constexpr int maxParameters = 16;
constexpr int parameterCeiling = 100000;  // larger numbers saturate here, and name no key
constexpr int maxModifier = 256;

// A key and the words a PC keyboard gives for it alone and with Shift, Ctrl and Alt.
struct ModifiedKey {
    std::uint16_t plain, shift, ctrl, alt;
};

enum class Base { up, down, right, left, home, end, ins, del, pgUp, pgDn, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10 };

// Alt with Left, Right, Home and End gives the Ctrl words as well: some
// terminals keep Ctrl with these keys to themselves or cannot send it. Alt with
// PgUp and PgDn are keys of their own: the host's, to go from section to
// section, which stand for the Ctrl words in a file of one section.
ModifiedKey keyWords(Base base) {
    static const std::map<Base, ModifiedKey> table{
        {Base::up, {keys::up, keys::up, keys::ctrlUp, keys::altUp}},
        {Base::down, {keys::down, keys::down, keys::ctrlDown, keys::altDown}},
        {Base::right, {keys::right, keys::right, keys::ctrlRight, keys::ctrlRight}},
        {Base::left, {keys::left, keys::left, keys::ctrlLeft, keys::ctrlLeft}},
        {Base::home, {keys::home, keys::home, keys::ctrlHome, keys::ctrlHome}},
        {Base::end, {keys::end, keys::end, keys::ctrlEnd, keys::ctrlEnd}},
        {Base::ins, {keys::ins, keys::ins, keys::ctrlIns, keys::altIns}},
        {Base::del, {keys::del, keys::del, keys::ctrlDel, keys::altDel}},
        {Base::pgUp, {keys::pgUp, keys::pgUp, keys::ctrlPgUp, keys::altPgUp}},
        {Base::pgDn, {keys::pgDn, keys::pgDn, keys::ctrlPgDn, keys::altPgDn}},
    };
    if (base >= Base::f1) {
        const int n = static_cast<int>(base) - static_cast<int>(Base::f1) + 1;
        return {keys::function(n), keys::shiftFunction(n), keys::ctrlFunction(n), keys::altFunction(n)};
    }
    return table.at(base);
}

// xterm's modifier parameter m: m - 1 holds Shift (1), Alt (2) and Ctrl (4).
std::uint16_t withModifiers(Base base, int m) {
    const ModifiedKey k = keyWords(base);
    const int bits = m > 0 ? m - 1 : 0;
    if (bits & 4) return k.ctrl;
    if (bits & 2) return k.alt;
    if (bits & 1) return k.shift;
    return k.plain;
}

// The key word for a character typed with modifiers (modifyOtherKeys and kitty forms).
std::optional<std::uint16_t> modifiedCharacter(int c, int m) {
    const int bits = m > 0 ? m - 1 : 0;
    if (c == 9) return (bits & 1) ? keys::shiftTab : keys::tab;
    if (c == 127 || c == 8) return (bits & 4) ? keys::ctrlBackspace : keys::backspace;
    if (c == 13) return keys::enter;
    if (c == 27) return escKeyWord;
    if (c > 0x7E || c < 0x20) return std::nullopt;
    if (std::isalpha(c) && (bits & 2)) return launch::namedKey(std::string("alt-") + static_cast<char>(c));
    if (std::isalpha(c) && (bits & 4)) return launch::namedKey(std::string("ctrl-") + static_cast<char>(c));
    return launch::typedKey(static_cast<std::uint8_t>(c));
}

// A single byte that is not Esc.
std::uint16_t plainByte(std::uint8_t c) {
    switch (c) {
    case 0x03: return quitKeyWord;      // Ctrl-C asks before it throws changes away, as F4 does
    case 0x1C: return keys::ctrlBreak;  // Ctrl-\ stands for Ctrl-Break, which no terminal sends
    case 0x1F: return keys::ctrlSlash;  // as terminals send Ctrl-/ (and Ctrl-_)
    case 0x08:
    case 0x7F: return keys::backspace;
    case 0x09: return keys::tab;
    case 0x0A:
    case 0x0D: return keys::enter;  // some terminals send Enter as LF
    default: break;
    }
    if (c >= 0x01 && c <= 0x1A) return *launch::namedKey(std::string("ctrl-") + static_cast<char>('a' + c - 1));
    return launch::typedKey(c);
}

// A UTF-8 character typed at a UTF-8 terminal is given as it is, for the host
// to give it the code that stands for it in the text (a code page 437
// character's own code may stand for another there). Bytes that are not UTF-8
// are dropped.
DecodedKey utf8Character(std::string_view bytes) {
    const auto lead = static_cast<std::uint8_t>(bytes[0]);
    const std::size_t length = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0) return {Kind::complete, 1};
    char32_t c = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return {Kind::partial};
        const auto next = static_cast<std::uint8_t>(bytes[i]);
        if ((next & 0xC0) != 0x80) return {Kind::complete, i};
        c = (c << 6) | (next & 0x3F);
    }
    return {Kind::complete, length, std::nullopt, c};
}

// The numbers of a sequence's parameter bytes: saturated, each cut at its first
// ':' (kitty's sub-parameters). Nothing for private forms ('<', '=', '>', '?'),
// which are answers and reports, never keys, or for too many numbers.
std::optional<std::vector<int>> parameters(std::string_view body) {
    std::vector<int> params{0};
    bool subParameter = false;
    for (char c : body) {
        if (c == ';') {
            if (params.size() == maxParameters) return std::nullopt;
            params.push_back(0);
            subParameter = false;
        } else if (c == ':') {
            subParameter = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            if (!subParameter) params.back() = std::min(params.back() * 10 + (c - '0'), parameterCeiling);
        } else {
            return std::nullopt;
        }
    }
    return params;
}

std::optional<std::uint16_t> tildeKey(int n, int m) {
    static const std::map<int, Base> keys{
        {1, Base::home}, {2, Base::ins}, {3, Base::del}, {4, Base::end}, {5, Base::pgUp}, {6, Base::pgDn},
        {7, Base::home}, {8, Base::end}, {11, Base::f1}, {12, Base::f2}, {13, Base::f3},  {14, Base::f4},
        {15, Base::f5},  {17, Base::f6}, {18, Base::f7}, {19, Base::f8}, {20, Base::f9},  {21, Base::f10}};
    auto it = keys.find(n);
    if (it == keys.end()) return std::nullopt;
    return withModifiers(it->second, m);
}

std::optional<std::uint16_t> letterKey(char final, int m) {
    static const std::map<char, Base> keys{{'A', Base::up},   {'B', Base::down}, {'C', Base::right}, {'D', Base::left},
                                           {'H', Base::home}, {'F', Base::end},  {'P', Base::f1},    {'Q', Base::f2},
                                           {'R', Base::f3},   {'S', Base::f4}};
    auto it = keys.find(final);
    if (it == keys.end()) return std::nullopt;
    return withModifiers(it->second, m);
}

// The key a complete CSI sequence names, from its parameters and final byte.
std::optional<std::uint16_t> csiKey(const std::vector<int>& p, char final) {
    const int m = p.size() > 1 ? p[1] : 1;
    if (m < 1 || m > maxModifier) return std::nullopt;
    if (final == '~' && p[0] == 27 && p.size() >= 3) return modifiedCharacter(p[2], m);
    if (final == '~') return tildeKey(p[0], m);
    if (final == '^') return tildeKey(p[0], 5);  // rxvt: Ctrl with the tilde keys
    if (final == 'u') return modifiedCharacter(p[0], m);
    if (final == 'Z') return keys::shiftTab;
    return letterKey(final, m);
}

// ESC [ ... final: xterm, the Linux console, rxvt, modifyOtherKeys and kitty forms.
// A byte that cannot stand in a sequence ends it unrecognised; one that runs
// past maxSequenceLength is cut off there.
DecodedKey csiSequence(std::string_view bytes) {
    if (bytes.size() < 3) return {Kind::partial};
    if (bytes[2] == '[') {  // Linux console F1 to F5: ESC [ [ A .. E
        if (bytes.size() < 4) return {Kind::partial};
        const char c = bytes[3];
        if (c >= 'A' && c <= 'E')
            return {Kind::complete, 4, withModifiers(static_cast<Base>(static_cast<int>(Base::f1) + (c - 'A')), 1)};
        return {Kind::complete, 4};
    }
    std::size_t end = 2;
    while (end < bytes.size() && end < maxSequenceLength && isParameterByte(bytes[end])) ++end;
    if (end == maxSequenceLength) return {Kind::complete, end, std::nullopt, false, true};
    if (end == bytes.size()) return {Kind::partial};
    if (!isFinalByte(bytes[end])) return {Kind::complete, end};
    const std::optional<std::vector<int>> p = parameters(bytes.substr(2, end - 2));
    return {Kind::complete, end + 1, p ? csiKey(*p, bytes[end]) : std::nullopt};
}

// ESC O x: application keypad arrows, F1 to F4, and rxvt's Ctrl arrows. Before
// a control byte, ESC O is Alt-O.
DecodedKey ss3Sequence(std::string_view bytes) {
    if (bytes.size() < 3) return {Kind::partial};
    const char c = bytes[2];
    if (!isFinalByte(c)) return {Kind::complete, 2, launch::namedKey("alt-o")};
    if (c == 'a') return {Kind::complete, 3, withModifiers(Base::up, 5)};
    if (c == 'b') return {Kind::complete, 3, withModifiers(Base::down, 5)};
    if (c == 'c') return {Kind::complete, 3, withModifiers(Base::right, 5)};
    if (c == 'd') return {Kind::complete, 3, withModifiers(Base::left, 5)};
    return {Kind::complete, 3, letterKey(c, 1)};
}

// Esc before a key sequence: how terminals that send Alt as an Esc prefix (the
// Linux console among them) send Alt with the arrows and their neighbours.
// Before anything else the first Esc is the Esc key on its own.
DecodedKey escapedKey(std::string_view bytes) {
    if (bytes.size() < 3) return {Kind::partial};
    if (bytes[2] != '[' && bytes[2] != 'O') return {Kind::complete, 1, escKeyWord};
    const std::string_view sequence = bytes.substr(1);
    const DecodedKey inner = bytes[2] == '[' ? csiSequence(sequence) : ss3Sequence(sequence);
    if (inner.kind == Kind::partial) return inner;
    for (Base base : {Base::right, Base::left, Base::home, Base::end, Base::pgUp, Base::pgDn}) {
        if (inner.key == keyWords(base).plain) return {Kind::complete, inner.length + 1, keyWords(base).alt};
    }
    return {Kind::complete, 1, escKeyWord};
}

}  // namespace

DecodedKey decodeKey(std::string_view bytes) {
    const auto first = static_cast<std::uint8_t>(bytes[0]);
    if (first >= 0x80) return utf8Character(bytes);
    // NUL is what terminals send for Ctrl-Space, Ctrl-@ and Ctrl-2: no PC key,
    // and above all not the Ctrl-Break word, which would quit without asking.
    if (first == 0) return {Kind::complete, 1};
    if (first != esc) return {Kind::complete, 1, plainByte(first)};
    if (bytes.size() == 1) return {Kind::partial};
    const char second = bytes[1];
    if (second == '[') return csiSequence(bytes);
    if (second == 'O') return ss3Sequence(bytes);
    if (std::isalnum(static_cast<unsigned char>(second)))
        return {Kind::complete, 2, launch::namedKey(std::string("alt-") + second)};
    if (second == 0x7F || second == 0x08) return {Kind::complete, 2, keys::ctrlBackspace};  // Alt-Backspace
    if (second == esc) return escapedKey(bytes);
    return {Kind::complete, 1, escKeyWord};  // Esc, then whatever follows on its own
}

}  // namespace keyboard
