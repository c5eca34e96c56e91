#pragma once
// The file's text in the form the editor works in (code page 437, CR LF line
// ends), cut into pieces that remember which file bytes each editor byte
// stands for, and typed text put back in the file's own form.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "staging/staged_text.h"

namespace staging {

enum class Encoding { cp437, utf8, latin1, windows1252, automatic };

// Shown in place of a character no code stands for (a black square: no code
// was free, or it is a control); it is saved back as the character it stands for.
inline constexpr std::uint8_t placeholder = 0xFE;

// Converts a file's bytes for the editor. A file with a NUL, or one told to be
// UTF-8 that is not, is refused with a HostFileError. Told no encoding, a
// file is read as UTF-8 when it is, else in the encoding guessed for it
// (encoding_guess.h); a text with no characters beyond ASCII is saved as
// UTF-8 when utf8Locale says the user types UTF-8. Each character beyond
// ASCII becomes the code the text's character map gives it, or the placeholder. Edited lines end
// with eol, or the line end most common in the file (LF in a new one). With a
// tabWidth, each tab is given as the blanks to the next of the stops that
// many columns apart; without, as a tab the editor expands to its ruler's stops.
// With a rowWidth, a line longer than its rows is given to end its rows at
// blanks (row_breaks.h). The editor's bytes are made only for a text of at
// most heldUpTo of them: a bigger one is given to the editor in parts, made
// from fileBytes, which must then outlive it. Given a session's character
// map (to read a text it saved as the session shows it), the text is read in
// its character set with its codes.
StagedText stageText(const std::string& name, const std::string& fileBytes, Encoding encoding,
                     std::optional<LineEnds> eol, bool utf8Locale, int tabWidth = 0, int rowWidth = 0,
                     std::size_t heldUpTo = SIZE_MAX, std::shared_ptr<CharacterMap> characters = nullptr);

// The line end edited and new lines get.
std::string lineEndOf(const StagedText& staged);

// A typed editor byte in the file's form.
std::string typedForm(std::uint8_t c, const StagedText& staged);
// Why a character is refused in a file of this character set, which has no
// form for it ("ő: not in Latin-1").
std::string characterRefusal(char32_t c, Charset charset);
// Whether the file's character set has a form for the character an editor
// code stands for (typedForm writes the code's own byte where it has none).
bool typedSavable(std::uint8_t c, const CharacterMap& characters);

// The character whose UTF-8 form begins bytes (which must not be empty); a
// byte that begins none stands for itself.
char32_t utf8Character(std::string_view bytes);

// The length of the UTF-8 character starting with this byte.
std::size_t utf8Length(unsigned char lead);
bool isUtf8(const std::string& text);

// How many times c occurs in text (searched with memchr: for bytes that are few).
std::size_t occurrences(std::string_view text, char c);

// How a file neither ASCII nor UTF-8 is read, for the title and message
// rows: "bytes as code page 437" or its encoding's name ("Latin-1"); empty for any other.
std::string howRead(const StagedText& staged);

// Bytes the editor filed (no padding) in the file's form: its line ends and characters.
std::string fileForm(const std::string& filed, const StagedText& staged);

}  // namespace staging
