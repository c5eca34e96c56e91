#pragma once
// The shapes Alt-J and Alt-V give a reformatted line between the margins.
#include <cstdint>

#include "editor/session_state.h"

namespace blocks {

// The positions left free between a line's last non-blank and the right margin.
int freeAtLineEnd(editor::Session& s, std::uint16_t line);

// Spreads the free positions over the line so that it ends at the right margin:
// first one blank after each punctuation mark that ends a word (in the order of
// preference), then in the word gaps, alternately from both ends. A line with
// more than a quarter of the margin width free, or one word, stays as it is.
void justifyLine(editor::Session& s, std::uint16_t line, int free);

// Moves the line right by half its free positions.
void centreLine(editor::Session& s, std::uint16_t line, int free);

}  // namespace blocks
