#pragma once
// Key scripts: the keys a headless run types, written as named keys, raw key
// words and quoted text, each optionally repeated with *N.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "pc/keyboard_bios.h"

namespace launch {

// The key word a US keyboard gives for a named key ("F9", "Alt-X", "ctrl-pgdn"), if any.
std::optional<std::uint16_t> namedKey(const std::string& name);

// The name of a key as key scripts, the help and messages write it ("Ctrl-Home", "F9", "Alt-X").
std::string keyName(std::uint16_t key);

// The key word a US keyboard gives for typing byte c (scan code 0 when no key types it).
std::uint16_t typedKey(std::uint8_t c);

// A person's text as a message quotes it: whole when short, else its first
// few dozen characters and its length, so that no message runs for pages.
std::string quotedShort(const std::string& text);

// Throws std::invalid_argument naming the bad token.
std::vector<std::uint16_t> parseKeyScript(const std::string& script);

// Feeds a parsed script to the keyboard; running dry switches the machine off.
class ScriptedKeys : public pc::KeySource {
public:
    explicit ScriptedKeys(const std::vector<std::uint16_t>& keys) : keys_(keys.begin(), keys.end()) {}
    bool keyWaiting() override;
    std::uint16_t readKey() override;
    int keysUsed() const { return used_; }

private:
    std::deque<std::uint16_t> keys_;
    int used_ = 0;
};

}  // namespace launch
