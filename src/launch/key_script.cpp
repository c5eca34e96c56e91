/*
 * Turns key scripts into the key words a headless run feeds the keyboard, and names key words back
 * for help and messages. namedKey and typedKey map names and bytes to words, and keyName writes
 * words back in the same forms. parseKeyScript splits a script on whitespace into named keys, raw
 * 0xHHHH words and quoted text, expanding *N repeats. ScriptedKeys then hands the result out one
 * key at a time.
 */
#include "launch/key_script.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "console/key_words.h"

namespace launch {

std::string quotedShort(const std::string& text) {
    // Texts up to 48 characters come back whole. A 100-character text becomes its first 32
    // characters followed by "... (100 characters)".
    constexpr std::size_t most = 48, shown = 32;
    if (text.size() <= most) return text;
    return text.substr(0, shown) + "... (" + std::to_string(text.size()) + " characters)";
}

namespace {

std::string lower(std::string s) {
    // Casts to unsigned char first, since std::tolower needs a value an unsigned char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

using namespace console::keys;

const std::map<std::string, std::uint16_t>& specialKeys() {
    // Names are lower case only; namedKey lowers its input before looking here, so lookups ignore
    // case. keyName walks the map in sorted name order and takes the first name whose word
    // matches.
    static const std::map<std::string, std::uint16_t> keys{{"esc", esc},
                                                           {"enter", enter},
                                                           {"tab", tab},
                                                           {"shift-tab", shiftTab},
                                                           {"backspace", backspace},
                                                           {"ctrl-backspace", ctrlBackspace},
                                                           {"ins", ins},
                                                           {"del", del},
                                                           {"home", home},
                                                           {"end", end},
                                                           {"pgup", pgUp},
                                                           {"pgdn", pgDn},
                                                           {"up", up},
                                                           {"down", down},
                                                           {"left", left},
                                                           {"right", right},
                                                           {"ctrl-left", ctrlLeft},
                                                           {"ctrl-right", ctrlRight},
                                                           {"ctrl-home", ctrlHome},
                                                           {"ctrl-end", ctrlEnd},
                                                           {"ctrl-pgup", ctrlPgUp},
                                                           {"ctrl-del", ctrlDel},
                                                           {"alt-del", altDel},
                                                           {"ctrl-pgdn", ctrlPgDn},
                                                           {"alt-pgup", altPgUp},
                                                           {"alt-pgdn", altPgDn},
                                                           {"ctrl-break", ctrlBreak},
                                                           {"ctrl-/", ctrlSlash},
                                                           {"space", space}};
    return keys;
}

constexpr unsigned long maxRepeat = 65535;

// The count must be nonempty and all digits. More than five digits is refused before std::stoul
// can overflow, so "000001" fails even though its value is 1. A count of 0 is accepted and makes
// its token add no keys.
unsigned long repeatCount(const std::string& text, const std::string& token) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), ::isdigit))
        throw std::invalid_argument("bad repeat count in key token: " + quotedShort(token));
    if (text.size() > 5 || std::stoul(text) > maxRepeat)
        throw std::invalid_argument("repeat count above " + std::to_string(maxRepeat) +
                                    " in key token: " + quotedShort(token));
    return std::stoul(text);
}

int hexDigit(char c) {
    if (std::isdigit(static_cast<unsigned char>(c))) return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The key words of a quoted text, from just after its opening quote; pos ends after the closing one.
std::vector<std::uint16_t> quotedText(const std::string& script, std::size_t& pos) {
    std::vector<std::uint16_t> keys;
    const std::size_t start = pos - 1;
    while (pos < script.size() && script[pos] != '"') {
        std::uint8_t c = static_cast<std::uint8_t>(script[pos++]);
        if (c == '\\' && pos < script.size()) {
            const char e = script[pos++];
            if (e == 'x' && pos + 1 < script.size() && hexDigit(script[pos]) >= 0 && hexDigit(script[pos + 1]) >= 0) {
                c = static_cast<std::uint8_t>(hexDigit(script[pos]) * 16 + hexDigit(script[pos + 1]));
                pos += 2;
            } else if (e == '"' || e == '\\') {
                c = static_cast<std::uint8_t>(e);
            } else {
                throw std::invalid_argument("bad escape in key text: " +
                                            quotedShort(script.substr(start, pos - start)));
            }
        }
        // Each byte becomes the word typing it on a US keyboard would give.
        keys.push_back(typedKey(c));
    }
    if (pos >= script.size())
        throw std::invalid_argument("unclosed quote in key script: " + quotedShort(script.substr(start)));
    ++pos;
    return keys;
}

std::vector<std::uint16_t> wordToken(const std::string& token) {
    // A key name wins. Otherwise, "0x" in either case followed by exactly four hex digits gives
    // that raw word, so "0x1C0D" is the word 0x1C0D and "0x1C" is refused.
    if (auto key = namedKey(token)) return {*key};
    if (token.size() == 6 && lower(token.substr(0, 2)) == "0x" &&
        std::all_of(token.begin() + 2, token.end(), [](char c) { return hexDigit(c) >= 0; }))
        return {static_cast<std::uint16_t>(std::stoul(token.substr(2), nullptr, 16))};
    throw std::invalid_argument("unknown key: " + quotedShort(token));
}

}  // namespace

std::optional<std::uint16_t> namedKey(const std::string& name) {
    const std::string key = lower(name);
    if (auto it = specialKeys().find(key); it != specialKeys().end()) return it->second;
    // Each prefix rule checks the exact length, so "alt-xy" and "ctrl-" are not keys. "alt-" takes
    // a letter or a digit, and "ctrl-" only a letter.
    if (key.size() == 5 && key.starts_with("alt-") && std::isalpha(static_cast<unsigned char>(key[4]))) {
        return alt(key[4]);
    }
    if (key.size() == 5 && key.starts_with("alt-") && std::isdigit(static_cast<unsigned char>(key[4]))) {
        return altDigit(key[4]);
    }
    if (key.size() == 6 && key.starts_with("ctrl-") && std::isalpha(static_cast<unsigned char>(key[5]))) {
        return ctrl(key[5]);
    }
    // Accepts "f" followed by one or two digits naming 1 to 10. "f10" and "f01" pass; "f0", "f11"
    // and "f100" do not.
    if (key.size() >= 2 && key[0] == 'f' && std::all_of(key.begin() + 1, key.end(), ::isdigit) && key.size() <= 3) {
        const int n = std::stoi(key.substr(1));
        if (n >= 1 && n <= 10) return function(n);
    }
    return std::nullopt;
}

std::string keyName(std::uint16_t key) {
    for (const auto& [name, word] : specialKeys()) {
        if (word != key) continue;
        std::string shown = name;
        // Capitalises the first letter, each letter after a hyphen and the letter after "pg". For
        // example, "ctrl-pgup" becomes "Ctrl-PgUp" and "pgdn" becomes "PgDn".
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (i == 0 || shown[i - 1] == '-' || (i >= 2 && name.compare(i - 2, 2, "pg") == 0))
                shown[i] = static_cast<char>(std::toupper(shown[i]));  // Ctrl-PgUp
        return shown;
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const std::string upper(1, static_cast<char>(std::toupper(letter)));
        // For each letter, Alt is tried before Ctrl.
        if (key == alt(letter)) return "Alt-" + upper;
        if (key == ctrl(letter)) return "Ctrl-" + upper;
    }
    for (char digit = '0'; digit <= '9'; ++digit)
        if (key == altDigit(digit)) return std::string("Alt-") + digit;
    for (int n = 1; n <= 10; ++n)
        if (key == function(n)) return "F" + std::to_string(n);
    // Any other word is written as four upper-case hex digits, the form wordToken reads back;
    // 0x1C0D gives "0x1C0D". Seven bytes hold those six characters and the NUL.
    char hex[7];
    std::snprintf(hex, sizeof hex, "0x%04X", key);
    return hex;
}

std::uint16_t typedKey(std::uint8_t c) {
    static const std::string digitRow = "1234567890-=", shiftedDigitRow = "!@#$%^&*()_+";
    static const std::map<char, std::uint8_t> punctuation{
        {'[', 0x1A}, {'{', 0x1A}, {']', 0x1B}, {'}', 0x1B},  {';', 0x27}, {':', 0x27}, {'\'', 0x28},
        {'"', 0x28}, {'`', 0x29}, {'~', 0x29}, {'\\', 0x2B}, {'|', 0x2B}, {',', 0x33}, {'<', 0x33},
        {'.', 0x34}, {'>', 0x34}, {'/', 0x35}, {'?', 0x35},  {' ', 0x39}};
    std::uint8_t scan = 0;
    // Letters take their letter key's scan code in either case. The digit row and its shifted
    // signs share codes from 0x02, so '1' and '!' both give 0x02 and '=' gives 0x0D. Listed
    // punctuation and space come from the table. Any other byte, NUL included, gets scan 0, and
    // the byte itself stays in the low half.
    if (std::isalpha(c)) {
        scan = letterScan[std::tolower(c) - 'a'];
    } else if (auto d = digitRow.find(static_cast<char>(c)); c && d != std::string::npos) {
        scan = static_cast<std::uint8_t>(0x02 + d);
    } else if (auto s = shiftedDigitRow.find(static_cast<char>(c)); c && s != std::string::npos) {
        scan = static_cast<std::uint8_t>(0x02 + s);
    } else if (auto p = punctuation.find(static_cast<char>(c)); p != punctuation.end()) {
        scan = p->second;
    }
    return static_cast<std::uint16_t>((scan << 8) | c);
}

std::vector<std::uint16_t> parseKeyScript(const std::string& script) {
    std::vector<std::uint16_t> keys;
    std::size_t pos = 0;
    while (pos < script.size()) {
        if (std::isspace(static_cast<unsigned char>(script[pos]))) {
            ++pos;
            continue;
        }
        const std::size_t start = pos;
        std::vector<std::uint16_t> unit;
        std::optional<std::string> repeat;
        // A quoted text runs to its closing quote, spaces included. Only *N may follow it before
        // the next whitespace, so "ab"*3 types ab three times and "ab"x throws.
        if (script[pos] == '"') {
            ++pos;
            unit = quotedText(script, pos);
            std::size_t end = pos;
            while (end < script.size() && !std::isspace(static_cast<unsigned char>(script[end]))) ++end;
            const std::string suffix = script.substr(pos, end - pos);
            if (!suffix.empty() && suffix[0] != '*')
                throw std::invalid_argument("bad key token: " + quotedShort(script.substr(start, end - start)));
            if (!suffix.empty()) repeat = suffix.substr(1);
            pos = end;
        } else {
            while (pos < script.size() && !std::isspace(static_cast<unsigned char>(script[pos]))) ++pos;
            std::string token = script.substr(start, pos - start);
            // The last star splits a word token, so F9*2 gives F9 twice. The name is checked
            // before the count, so a lone * fails as an unknown key.
            if (auto star = token.rfind('*'); star != std::string::npos) {
                repeat = token.substr(star + 1);
                token.resize(star);
            }
            unit = wordToken(token);
        }
        const unsigned long times = repeat ? repeatCount(*repeat, script.substr(start, pos - start)) : 1;
        for (unsigned long i = 0; i < times; ++i) keys.insert(keys.end(), unit.begin(), unit.end());
    }
    return keys;
}

bool ScriptedKeys::keyWaiting() {
    // Never returns false: an empty queue throws pc::PowerOff, which runEditor catches and reports
    // as a run that did not end.
    if (keys_.empty()) throw pc::PowerOff{};
    return true;
}

std::uint16_t ScriptedKeys::readKey() {
    // Needs a key left, as keyWaiting just ensured. used_ counts the keys taken so far.
    const std::uint16_t key = keys_.front();
    keys_.pop_front();
    ++used_;
    return key;
}

}  // namespace launch
