#pragma once
// Which character each of the editor's 256 codes stands for in a session.
// A code stands for its own character of code page 437 until the text needs a
// code for a character that set lacks (a euro sign, a curly quote, a letter
// of another alphabet): then a code whose own character the session has not
// met is given to it for the rest of the session, so that the character is
// shown, typed, found and saved as itself.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace staging {

// How the file's characters beyond ASCII are read: as code page 437's bytes,
// which the editor shows as they are, or as the characters of UTF-8, Latin-1
// or Windows-1252, converted for the editor and typed text converted back.
enum class Charset { cp437, utf8, latin1, windows1252 };

// The character set's name as its users know it ("Latin-1").
std::string_view charsetName(Charset charset);
// c in the character set's bytes; nothing where the set has no form for it.
std::optional<std::string> encodedIn(char32_t c, Charset charset);
// The character a byte beyond ASCII stands for in a one-byte character set
// (Latin-1, Windows-1252, code page 437).
char32_t decodedByte(std::uint8_t b, Charset charset);

// How many terminal columns c takes: 1, 2 for a wide character (most of CJK
// and emoji), 0 for one that joins the one before it; -1 for a control.
int terminalColumns(char32_t c);

// A character shown as one character of its own width in a cell: not a
// control, nor one that joins the character before it.
inline bool standsAlone(char32_t c) { return terminalColumns(c) > 0; }

// The character as a message row can show it: itself where it takes one
// column, else its number ("U+5B57").
std::string messageForm(char32_t c);

class CharacterMap {
public:
    // Codes are given to other characters only in a file whose characters
    // are converted for the editor, never in one read as code page 437's bytes.
    explicit CharacterMap(Charset charset = Charset::cp437);

    Charset charset() const { return charset_; }
    // The code that stands for c: its own while no other character took it,
    // else one given to c now; nothing when c has none and none is free (or
    // none is given: a control, or any character the code page lacks in a
    // file read as its bytes).
    std::optional<std::uint8_t> codeFor(char32_t c);
    char32_t characterOf(std::uint8_t code) const { return characters_[code]; }
    // Gives code to c, as an earlier run of the session did (its journal read back).
    void give(std::uint8_t code, char32_t c);
    // The codes given since the last call, in order: what a journal keeps.
    std::vector<std::pair<std::uint8_t, char32_t>> takeGiven() { return std::exchange(newlyGiven_, {}); }
    // Rises with every code given: what shows the codes is made anew.
    unsigned version() const { return version_; }

    // How many codes there are to give: those of code page 437's accented
    // letters, Greek letters and signs (78). Box drawing stays the editor's
    // own: its frames and rulers are drawn with it.
    static const std::vector<std::uint8_t>& codesToGive();

private:
    Charset charset_;
    std::array<char32_t, 256> characters_;
    std::array<bool, 256> taken_{};  // its own character met, or given to another
    std::unordered_map<char32_t, std::uint8_t> others_;
    std::vector<std::pair<std::uint8_t, char32_t>> newlyGiven_;
    unsigned version_ = 0;
};

}  // namespace staging
