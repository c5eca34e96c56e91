#pragma once
// The encoding of a file that is neither ASCII nor UTF-8, guessed as no one
// named it: by a well-kept detector (uchardet) among the encodings ched reads
// such files in, with plain rules where it is unsure or names another.
#include <string_view>

#include "staging/character_map.h"

namespace staging {

// Code page 437 for a file with CR LF line ends whose bytes beyond ASCII are
// mostly its box drawing (a PC's own text); else what the detector names,
// Windows-1252 for its Latin-1 where bytes 0x80-0x9F (controls in Latin-1)
// are found; else Windows-1252 where those bytes are found, Latin-1 where not.
Charset guessedCharset(std::string_view bytes);

}  // namespace staging
