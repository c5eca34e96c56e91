#pragma once
// A paste in the form the editor is given it, staged like a file: its lines
// as they are typed (code page 437, a tab as the blanks that reach the next
// multiple of the tab width), and for each typed byte the pasted character it
// stands for, kept in the file's form so that F9 writes it back as pasted.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "staging/staged_text.h"

namespace staging {

struct PastedPiece {
    std::string bytes;    // in the file's form: a tab, a blank, a character in the file's encoding
    bool hidden = false;  // no byte of the editor's showed it once the paste was typed (a blank word wrap took)
};

struct StagedPaste {
    std::vector<std::string> lines;                   // as typed; a line end at the very end adds no empty line
    std::vector<std::vector<std::uint32_t>> pieceOf;  // per line, for each byte its piece
    std::vector<PastedPiece> pieces;
    bool hasLineEnd = false;       // the pasted lines go in as lines of their own, else the text goes in at the cursor
    bool endsWithLineEnd = false;  // the last pasted line has one too
};

// Stages pasted UTF-8 text for a file whose characters the map's codes stand
// for. Nothing when the paste is not UTF-8, or holds a character the file's
// character set cannot keep. A character is typed as the code that stands for
// it (given one if need be; the placeholder when none is free) and written
// back in the file's form. A tab reaches the next stop of the line
// the text goes into: text without a line end goes in at `column` of its
// line, each pasted line from the line's start.
std::optional<StagedPaste> stagePaste(const std::string& pasted, CharacterMap& characters, int tabWidth,
                                      int column = 0);

// The UTF-8 text whose paste into a file of the map's character set gives back
// exactly these bytes (a line's, without its line end); none where no paste
// can carry them (a control byte other than the tab among them).
std::optional<std::string> pasteGiving(const std::string& bytes, CharacterMap& characters);

// Why a paste stagePaste refuses is refused, for the message row.
std::string pasteRefusal(Charset charset);

}  // namespace staging
