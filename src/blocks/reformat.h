#pragma once
// Reformatting the block into one paragraph between the margins, and the
// justified and centred forms of it.
#include <cstdint>

#include "editor/session_state.h"

namespace blocks {

editor::Cursor reformatKey(editor::Session& s, editor::Cursor cursor);  // Alt-R
editor::Cursor justifyKey(editor::Session& s, editor::Cursor cursor);   // Alt-J
editor::Cursor centreKey(editor::Session& s, editor::Cursor cursor);    // Alt-V

// The lines a reformat wrote, from first to last (record starts).
struct Reformatted {
    std::uint16_t first, last;
};

// Flows the block's lines into one paragraph with the flow engine; the block is
// cleared. Refuses a block with a page-mark line and one that will not fit;
// when the flowed lines run out of room, or with the rest of the text would
// pass its limit, the text is put back exactly and "Try smaller block  " is raised.
Reformatted reformatBlock(editor::Session& s, editor::Cursor cursor);

}  // namespace blocks
