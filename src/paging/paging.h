#pragma once
// Print paging: page-mark lines placed by hand (Alt-P) or every so many lines
// (Ctrl-P, which asks for the number and also removes the automatic marks).
// Page marks never count as changes to the text.
#include <cstdint>

#include "editor/session_state.h"

namespace paging {

inline constexpr int defaultLinesPerPage = 55;

// 55 lines per page, and the prompt "55 Print Lines/Page".
void setPagingDefaults(editor::Session& s);

// Inserts a page-mark line with the mark text after the line; returns the start
// of the line after the new mark. Checks no space: the callers do.
std::uint16_t insertPageMark(editor::Session& s, std::uint16_t afterLine, const char* mark);

// Deletes every automatic mark line; user marks stay.
void removeAutoMarks(editor::Session& s);

editor::Cursor userPageMarkKey(editor::Session& s, editor::Cursor cursor);  // Alt-P
editor::Cursor autoPaging(editor::Session& s, editor::Cursor cursor);       // Ctrl-P

}  // namespace paging
