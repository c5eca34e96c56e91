#pragma once
// Conversion between host text (CR LF lines, tabs, form-feed page marks) and the line image.
#include <cstdint>
#include <string>

#include "editor/session_state.h"

namespace text {

inline constexpr char userPageMarkText[] = "\x0C.... USER PAGE ....";
inline constexpr char autoPageMarkText[] = "\x0C.... AUTO PAGE ....";

// True when the record is an automatic page-mark line: a form feed, the rest of
// the automatic mark's text in either letter case (cut at the record's end), blanks.
bool isAutoMarkRecord(const editor::Session& s, std::uint16_t record);

// A record's bytes as filing leaves them: the text of each page mark in it
// turned into BEL (a user mark) or a blank (an automatic one), then blanks. A
// record holding nothing but such a mark is filed as its form feed (and BEL).
std::string preparedRecord(const editor::Session& s, std::uint16_t record);

// Builds START, the text lines and END from the NUL-ended host text at textBase.
// Returns true when the text was empty.
bool importText(editor::Session& s);

// Turns every form feed + BEL into a user page-mark line and drops lone form
// feeds, in place; end is the text's NUL, and its new address is returned.
std::uint16_t expandPageMarks(editor::Session& s, std::uint16_t end);

// The flow engine: turns the stream flowSource .. flowSourceEnd into line records after flowRecord.
void flowText(editor::Session& s);

// Writes the image as host text at textBase and returns its length.
std::uint16_t exportText(editor::Session& s);

}  // namespace text
